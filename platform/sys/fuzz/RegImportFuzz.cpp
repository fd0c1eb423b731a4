// The .reg reader on arbitrary input: it must never crash, and whatever it accepts must come
// back unchanged when written out and read again.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/sys/RegFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = qm::sys::ParseRegText(text);
    if (!parsed.ok)
        return 0;
    auto again = qm::sys::ParseRegText(qm::sys::FormatRegText(parsed.sections));
    if (!again.ok || again.sections != parsed.sections)
        std::abort();
    return 0;
}
