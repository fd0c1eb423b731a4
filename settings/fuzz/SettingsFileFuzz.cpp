// Settings files of any content through the card object's reader, on the simulated card.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "card/CardMixer.h"

namespace {

CCardMixer* Card() {
    static std::unique_ptr<CCardMixer> card = [] {
        auto c = std::make_unique<CCardMixer>();
        if (!c->OpenCard("Quelmark DA461z Audio")) {
            std::fprintf(stderr, "fuzz_settings_file: the simulated card did not open\n");
            std::abort();
        }
        return c;
    }();
    return card.get();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A store of our own, so the fuzzer never touches the user's registry.
    static std::string path = "/tmp/fuzz_settings_file." + std::to_string(getpid()) + ".db";
    setenv("QM_REGISTRY", path.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::rewind(file);
    Card()->LoadSettings(file);
    std::fclose(file);
    return 0;
}
