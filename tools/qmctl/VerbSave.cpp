// qmctl save FILE.msp: writes the card's settings and every mixer value to a settings file.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "tools/qmctl/CardTarget.h"
#include "tools/qmctl/Verb.h"

namespace qmctl {

namespace {

int RunSave(const Args& args) {
    if (args.size() != 1)
        throw UsageError("expected one settings file name");
    const std::string& path = args[0];
    // Written beside the target and renamed over it at the end, so that a failure leaves an
    // existing file as it was.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (file == nullptr)
        throw UsageError("cannot write '" + path + "': " + std::strerror(errno));
    try {
        CCardMixer card;
        OpenCard(card);
        bool ok = card.SaveSettings(file) != 0;
        ok = std::fflush(file) == 0 && ok;
        ok = std::fclose(file) == 0 && ok;
        file = nullptr;
        if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0)
            throw UsageError("cannot write '" + path + "': " + std::strerror(errno));
    } catch (...) {
        if (file != nullptr)
            std::fclose(file);
        std::remove(temporary.c_str());
        throw;
    }
    return 0;
}

}  // namespace

extern const Verb kSaveVerb = {
    "save",
    "FILE.msp   save the card settings and mixer values to a settings file",
    "usage: qmctl save FILE.msp\n"
    "\n"
    "Writes a mixer settings file: the card block (S/PDIF, echo cancellation, 3D switches,\n"
    "equalizer, positioning scheme, MIDI voices and sample set), then every mixer control value.\n"
    "The panel and 'qmctl load' read it back. Bound controls of a running panel are told.\n",
    RunSave,
};

}  // namespace qmctl
