// Feeds arbitrary bytes to the BMP reader: it must refuse or decode, never crash or overrun.
#include <cstddef>
#include <cstdint>

#include "platform/gfx/Bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CBitmap bmp;
    std::string error;
    if (DecodeBmp(data, size, bmp, &error)) {
        // Touch every pixel so a wrong size shows up under the address sanitizer.
        volatile Pixel sum = 0;
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = 0; x < bmp.Width(); ++x) sum = sum + bmp.Row(y)[x];
    }
    return 0;
}
