// Feeds arbitrary bytes to the PNG reader, and re-encodes what it accepts.
#include <cstddef>
#include <cstdint>

#include "platform/gfx/Bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CBitmap bmp;
    std::string error;
    if (DecodePng(data, size, bmp, &error)) {
        std::vector<std::uint8_t> out;
        EncodePng(bmp, out, &error);
    }
    return 0;
}
