// BMP reader. Every size and offset read from the file is checked against the bytes actually
// present before it is used, so a damaged or hostile header is reported, never followed.

#include <cstring>

#include "platform/gfx/Bitmap.h"

namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

// Little-endian reads. In U32 the top byte is widened before its 24-bit shift so the shift stays
// in unsigned arithmetic.
std::uint32_t U16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool Fail(std::string* error, const char* why) {
    if (error) *error = std::string("BMP: ") + why;
    return false;
}

// Extracts a channel selected by a bit mask and scales it to 8 bits.
struct MaskChannel {
    std::uint32_t mask = 0;
    // Position of the lowest set bit of the mask.
    int shift = 0;
    // Length of the unbroken run of ones starting at shift. For example, 0x03E0 gives shift 5 and
    // bits 5.
    int bits = 0;
    explicit MaskChannel(std::uint32_t m) : mask(m) {
        // A zero mask leaves bits at 0, so Get returns 0 for that channel.
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
    }
    std::uint32_t Get(std::uint32_t v) const {
        if (!bits) return 0;
        std::uint32_t c = (v & mask) >> shift;
        std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
        // Rounded scaling to 0..255. A 5-bit value of 31 gives (31*255+15)/31 = 255, and 16 gives
        // 4095/31 = 132. The product is widened to 64 bits because c*255 can exceed 32 bits for
        // wide masks.
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(c) * 255 + max / 2) / max);
    }
};

}  // namespace

bool DecodeBmp(const std::uint8_t* data, std::size_t size, CBitmap& out, std::string* error) {
    // 26 bytes is the 14-byte file header plus the smallest info header, the 12-byte core one.
    if (!data || size < 14 + 12) return Fail(error, "file too short");
    if (data[0] != 'B' || data[1] != 'M') return Fail(error, "missing BM signature");
    const std::uint32_t offBits = U32(data + 10);
    const std::uint32_t headerSize = U32(data + 14);
    // Only the 12-byte core header or info headers of 40 to 124 bytes are accepted.
    if (headerSize != 12 && (headerSize < 40 || headerSize > 124))
        return Fail(error, "unsupported header size");
    if (14 + static_cast<std::size_t>(headerSize) > size) return Fail(error, "header truncated");
    const std::uint8_t* h = data + 14;

    std::int64_t width, height;
    std::uint32_t planes, bpp, compression = kBiRgb, colorsUsed = 0;
    // Core headers hold unsigned 16-bit sizes and carry no compression field or colour count.
    const bool core = headerSize == 12;
    if (core) {
        width = U16(h + 4);
        height = U16(h + 6);
        planes = U16(h + 8);
        bpp = U16(h + 10);
    } else {
        // Info-header sizes are signed; a negative height means the rows are stored top-down.
        width = static_cast<std::int32_t>(U32(h + 4));
        height = static_cast<std::int32_t>(U32(h + 8));
        planes = U16(h + 12);
        bpp = U16(h + 14);
        compression = U32(h + 16);
        colorsUsed = U32(h + 32);
    }
    if (planes != 1) return Fail(error, "plane count is not 1");
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width < 1 || height < 1 || width > CBitmap::kMaxSide || height > CBitmap::kMaxSide)
        return Fail(error, "bad dimensions");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Fail(error, "unsupported bit depth");

    // Channel masks: fixed for the plain formats, read from the file for bit fields.
    std::uint32_t masks[4] = {0, 0, 0, 0};
    std::size_t paletteOffset = 14 + static_cast<std::size_t>(headerSize);
    if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
        if (bpp != 16 && bpp != 32) return Fail(error, "bit fields need 16 or 32 bits");
        const int count = compression == kBiAlphaBitfields ? 4 : 3;
        const std::uint8_t* m = h + 40;
        // Masks live inside headers of 40+4*count bytes or more. Otherwise they follow the header,
        // as three masks after a 40-byte header do, and the palette starts after them.
        if (headerSize < 40 + 4u * count) {  // masks follow a short header
            if (paletteOffset + 4u * count > size) return Fail(error, "masks truncated");
            m = data + paletteOffset;
            paletteOffset += 4u * count;
        }
        for (int i = 0; i < count; ++i) masks[i] = U32(m + 4 * i);
        // Headers of 56 bytes or more also carry an alpha mask at offset 52, even under plain bit
        // fields.
        if (headerSize >= 56 && count == 3) masks[3] = U32(h + 52);
    } else if (compression == kBiRgb) {
        if (bpp == 16) {
            // Plain 16-bit pixels are 5-5-5 with the top bit unused. Plain 32-bit pixels are
            // 8-8-8, with the top byte treated as possible alpha.
            masks[0] = 0x7C00; masks[1] = 0x03E0; masks[2] = 0x001F;
        } else if (bpp == 32) {
            masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF; masks[3] = 0xFF000000u;
        }
    } else {
        return Fail(error, "unsupported compression");
    }

    // Palette for indexed formats.
    Pixel palette[256];
    int paletteSize = 0;
    if (bpp <= 8) {
        const std::uint32_t maxColors = 1u << bpp;
        const std::size_t entry = core ? 3 : 4;
        std::uint32_t n = colorsUsed == 0 ? maxColors : colorsUsed;
        if (n > maxColors) n = maxColors;
        // Writers that leave the count out often still store a short palette; the pixel data
        // offset tells how much of it is there.
        if (colorsUsed == 0 && offBits > paletteOffset && (offBits - paletteOffset) / entry < n)
            n = static_cast<std::uint32_t>((offBits - paletteOffset) / entry);
        // n is at most 256 and an entry at most 4 bytes, so this bound cannot overflow.
        if (paletteOffset + n * entry > size) return Fail(error, "palette truncated");
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint8_t* e = data + paletteOffset + i * entry;
            // Palette entries are stored blue, green, red, and each one is made opaque.
            palette[i] = 0xFF000000u | (e[2] << 16) | (e[1] << 8) | e[0];
        }
        paletteSize = static_cast<int>(n);
    }

    // Rows are padded to 4 bytes: a width of 10 at 4 bpp gives (40+31)/32*4 = 8 bytes. Sizes of at
    // most 32767 keep these products well inside 64 bits.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bpp + 31) / 32) * 4;
    const std::uint64_t imageBytes = stride * static_cast<std::uint64_t>(height);
    // offBits is checked against size before size - offBits is taken, so the subtraction cannot
    // wrap.
    if (offBits < 14 + headerSize || offBits > size || imageBytes > size - offBits)
        return Fail(error, "pixel data missing or truncated");

    // A two-colour black-and-white picture becomes a monochrome bitmap, as the platform
    // loads it; any other palette gives a colour bitmap.
    bool mono = false;
    // A 1-bit file stays monochrome only if every palette entry is pure black or pure white. A
    // blue-and-white file, for example, becomes a colour bitmap.
    if (bpp == 1) {
        mono = true;
        for (int i = 0; i < paletteSize; ++i)
            if ((palette[i] & 0xFFFFFF) != 0 && (palette[i] & 0xFFFFFF) != 0xFFFFFF) mono = false;
    }
    CBitmap bmp;
    if (!(mono ? bmp.CreateMonochrome(int(width), int(height)) : bmp.CreateBitmap(int(width), int(height))))
        return Fail(error, "cannot allocate");

    const MaskChannel r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);
    bool anyAlpha = false;
    const int w = static_cast<int>(width);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = data + offBits + stride * static_cast<std::uint64_t>(y);
        // Bottom-up files store the lowest row first, so source row y is written to row
        // height-1-y.
        Pixel* dst = bmp.Row(topDown ? y : int(height) - 1 - y);
        for (int x = 0; x < w; ++x) {
            Pixel p;
            if (bpp <= 8) {
                unsigned index;
                if (bpp == 8) index = src[x];
                else if (bpp == 4) index = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
                else index = (src[x >> 3] >> (7 - (x & 7))) & 1;
                // An index beyond the palette gives opaque black.
                p = index < static_cast<unsigned>(paletteSize) ? palette[index] : 0xFF000000u;
            } else if (bpp == 24) {
                const std::uint8_t* s = src + 3 * x;
                p = 0xFF000000u | (s[2] << 16) | (s[1] << 8) | s[0];
            } else {
                std::uint32_t v = bpp == 16 ? U16(src + 2 * x) : U32(src + 4 * x);
                // Without an alpha mask every pixel is opaque.
                std::uint32_t alpha = masks[3] ? a.Get(v) : 0xFF;
                if (masks[3] && alpha) anyAlpha = true;
                p = (alpha << 24) | (r.Get(v) << 16) | (g.Get(v) << 8) | b.Get(v);
            }
            dst[x] = p;
        }
    }
    // Most 32-bit files leave the fourth byte zero; only a file that uses it gets alpha.
    if (masks[3] && !anyAlpha) {
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = 0; x < w; ++x) bmp.Row(y)[x] |= 0xFF000000u;
    }
    // out is replaced only here, so every earlier failure leaves it untouched.
    out = std::move(bmp);
    return true;
}
