// The .reg reader on arbitrary input: it must never crash; whatever it accepts must come back
// unchanged when written out and read again, and must apply to a store without a refusal, since
// the importer promises to have found every problem before it writes.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/sys/RegFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A scratch store of this run's own, unless one was named.
    if (!std::getenv("QM_REGISTRY")) {
        static std::string path = "/tmp/qm_fuzz_reg_" + std::to_string(getpid()) + ".db";
        setenv("QM_REGISTRY", path.c_str(), 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = qm::sys::ParseRegText(text);
    if (!parsed.ok)
        return 0;
    auto again = qm::sys::ParseRegText(qm::sys::FormatRegText(parsed.sections));
    if (!again.ok || again.sections != parsed.sections)
        std::abort();
    std::string error;
    if (qm::sys::ImportRegText(text, &error) != 0) {
        std::fprintf(stderr, "accepted but not applied: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}
