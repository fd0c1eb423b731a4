// qmctl load FILE.msp: applies a settings file to the card and its mixer.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "tools/qmctl/CardTarget.h"
#include "tools/qmctl/Verb.h"

namespace qmctl {

namespace {

// stat is checked first because fopen on a directory can succeed for reading on POSIX systems.
// When stat itself fails, fopen reports the problem with errno.
int RunLoad(const Args& args) {
    if (args.size() != 1)
        throw UsageError("expected one settings file name");
    const std::string& path = args[0];
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        throw UsageError("cannot open '" + path + "': it is a directory");
    // The file is opened before the card, so a bad name is reported without touching the card.
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        throw UsageError("cannot open '" + path + "': " + std::strerror(errno));
    // The card is constructed inside the try, so it is destroyed before the catch closes the file.
    // Any error from OpenCard or LoadSettings then reaches the caller unchanged, and the file is
    // closed on every path.
    try {
        CCardMixer card;
        // The card must be opened before LoadSettings is called on it.
        OpenCard(card);
        card.LoadSettings(file);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    std::fclose(file);
    return 0;
}

}  // namespace

extern const Verb kLoadVerb = {
    "load",
    "FILE.msp   apply a settings file to the card and its mixer",
    "usage: qmctl load FILE.msp\n"
    "\n"
    "Applies a mixer settings file as the panel does: first the card settings it names, in the\n"
    "order they are written, then the mixer control values whose ids match this card. Settings\n"
    "the file does not name are left as they are. A running panel follows the mixer values.\n",
    RunLoad,
};

}  // namespace qmctl
