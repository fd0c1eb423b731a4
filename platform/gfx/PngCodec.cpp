// PNG through libpng's simplified interface, which reports every damaged file as an error
// of its own (no longjmp crosses our frames).

#include <png.h>

#include <bit>
#include <cstring>

#include "platform/gfx/Bitmap.h"

// PNG_FORMAT_BGRA writes bytes B, G, R, A. Read as a little-endian Pixel, that puts red at bits
// 16..23, as EncodePng's shifts expect.
static_assert(std::endian::native == std::endian::little,
              "pixels are laid out as B, G, R, A bytes in memory");

bool DecodePng(const std::uint8_t* data, std::size_t size, CBitmap& out, std::string* error) {
    png_image image;
    // libpng's simplified interface expects a zeroed png_image with only version set before
    // reading.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        if (error) *error = std::string("PNG: ") + image.message;
        return false;
    }
    if (image.width < 1 || image.height < 1 || image.width > CBitmap::kMaxSide ||
        image.height > CBitmap::kMaxSide) {
        png_image_free(&image);
        if (error) *error = "PNG: bad dimensions";
        return false;
    }
    // Refuse pictures far larger than any plausible compression of the file could hold, so a
    // tiny hostile header cannot make us allocate gigabytes.
    const std::uint64_t pixels = std::uint64_t(image.width) * image.height;
    // Caps the pixel count by the input size. A 100-byte file may declare at most 1024 * 100 +
    // 65536 = 167936 pixels.
    if (pixels > 1024 * std::uint64_t(size) + 65536) {
        png_image_free(&image);
        if (error) *error = "PNG: dimensions out of proportion to the file size";
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    CBitmap bmp;
    if (!bmp.CreateBitmap(int(image.width), int(image.height))) {
        png_image_free(&image);
        if (error) *error = "PNG: cannot allocate";
        return false;
    }
    // Rows are written width * 4 bytes apart, starting at bmp.Bits().
    if (!png_image_finish_read(&image, nullptr, bmp.Bits(), int(image.width) * 4, nullptr)) {
        if (error) *error = std::string("PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    // out is replaced only on success.
    out = std::move(bmp);
    return true;
}

bool EncodePng(const CBitmap& bitmap, std::vector<std::uint8_t>& out, std::string* error) {
    if (bitmap.IsNull()) {
        if (error) *error = "PNG: empty bitmap";
        return false;
    }
    const int w = bitmap.Width(), h = bitmap.Height();
    // The alpha channel is dropped: the PNG is written as 3-byte RGB.
    std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const Pixel* row = bitmap.Row(y);
        std::uint8_t* d = rgb.data() + std::size_t(y) * w * 3;
        for (int x = 0; x < w; ++x) {
            d[3 * x] = (row[x] >> 16) & 0xFF;
            d[3 * x + 1] = (row[x] >> 8) & 0xFF;
            d[3 * x + 2] = row[x] & 0xFF;
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t bytes = 0;
    // The first call passes a null buffer to get the needed size in bytes; the second call writes
    // into a buffer of that size.
    if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, rgb.data(), w * 3, nullptr)) {
        if (error) *error = std::string("PNG: ") + image.message;
        return false;
    }
    out.resize(bytes);
    if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, rgb.data(), w * 3, nullptr)) {
        if (error) *error = std::string("PNG: ") + image.message;
        return false;
    }
    // Shrinks out to the byte count actually written.
    out.resize(bytes);
    return true;
}
