// BMP and PNG files: every supported layout read back exactly, damaged files refused.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "platform/gfx/Bitmap.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian: the low byte is written first. Put32 writes all four bytes in the same order.
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A 3 x 2 test picture: row 0 red, green, blue; row 1 white, black, grey.
const COLORREF kPicture[2][3] = {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
                                 {RGB(255, 255, 255), RGB(0, 0, 0), RGB(128, 128, 128)}};

// Writes the test picture as a BMP with the given depth; indexed depths use a palette that
// holds the six colours (1-bit: a black and white picture instead).
Bytes MakeBmp(int bpp, bool topDown, std::uint32_t compression = 0) {
    const int w = 3, h = 2;
    // 1-bit files get 2 palette entries. 4- and 8-bit files get 6, one per picture pixel, so index
    // y*3+x selects the pixel's own colour. Direct-colour depths get none.
    const int paletteCount = bpp <= 8 ? (bpp == 1 ? 2 : 6) : 0;
    // Compression 3 (bitfields) puts three 4-byte channel masks straight after the 40-byte header.
    const int masks = compression == 3 ? 12 : 0;
    // Each row is padded to a multiple of 4 bytes. At 24 bits, (72 + 31) / 32 = 3, giving 12
    // bytes; at 4 bits, 12 bits round up to 4 bytes.
    const int stride = ((w * bpp + 31) / 32) * 4;
    // Pixel data starts after the 14-byte file header, the 40-byte info header, the masks and 4
    // bytes per palette entry.
    const std::size_t off = 14 + 40 + masks + paletteCount * 4;
    Bytes b(off + stride * h, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, std::uint32_t(b.size()));
    Put32(b, 10, std::uint32_t(off));
    Put32(b, 14, 40);
    Put32(b, 18, w);
    // A negative height marks top-down rows. The cast stores two's complement, so -2 is written as
    // 0xFFFFFFFE.
    Put32(b, 22, std::uint32_t(topDown ? -h : h));
    Put16(b, 26, 1);
    Put16(b, 28, bpp);
    Put32(b, 30, compression);
    // The number of colours used, at offset 46.
    Put32(b, 46, paletteCount);
    if (compression == 3) {
        // 5-6-5 masks for red, green and blue.
        Put32(b, 54, 0xF800);
        Put32(b, 58, 0x07E0);
        Put32(b, 62, 0x001F);
    }
    std::vector<COLORREF> palette;
    for (auto& row : kPicture)
        for (COLORREF c : row)
            if (bpp > 1) palette.push_back(c);
    if (bpp == 1) palette = {RGB(0, 0, 0), RGB(255, 255, 255)};
    for (int i = 0; i < paletteCount; ++i) {
        // Entries are stored blue, green, red. The fourth byte is reserved and left zero.
        const std::size_t at = 14 + 40 + masks + 4 * i;
        b[at] = GetBValue(palette[i]);
        b[at + 1] = GetGValue(palette[i]);
        b[at + 2] = GetRValue(palette[i]);
    }
    for (int y = 0; y < h; ++y) {
        // Bottom-up files store the picture's last row first.
        const int fileRow = topDown ? y : h - 1 - y;
        std::uint8_t* row = &b[off + fileRow * stride];
        for (int x = 0; x < w; ++x) {
            const COLORREF c = kPicture[y][x];
            int index = y * 3 + x;
            if (bpp == 1) {
                // A pixel's bit is set when its red is at least 128, except for the grey. The
                // leftmost pixel goes in the most significant bit. This makes red and white white,
                // and everything else black.
                if (GetRValue(c) >= 128 && c != RGB(128, 128, 128)) row[x / 8] |= 0x80 >> (x % 8);
            } else if (bpp == 4) {
                // An even x goes in the high nibble and an odd x in the low nibble.
                row[x / 2] |= index << ((x % 2) ? 0 : 4);
            } else if (bpp == 8) {
                row[x] = index;
            } else if (bpp == 16) {
                // 5-6-5 packing: grey 128 becomes red 16, green 32 and blue 16.
                const std::uint32_t v = ((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) | (GetBValue(c) >> 3);
                row[2 * x] = v & 0xFF;
                row[2 * x + 1] = v >> 8;
            } else {
                // Used for 24 and 32 bits, in blue-green-red order. At 32 bits the fourth byte
                // stays zero.
                std::uint8_t* p = row + x * (bpp / 8);
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
        }
    }
    return b;
}

}  // namespace

TEST(ImageFile, BmpDepthsAndRowOrdersReadBackExactly) {
    for (int bpp : {4, 8, 24, 32}) {
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, top-down " << topDown);
            const Bytes file = MakeBmp(bpp, topDown);
            CBitmap bmp;
            std::string error;
            ASSERT_TRUE(bmp.LoadMemory(file.data(), file.size(), &error)) << error;
            ASSERT_EQ(bmp.GetSize(), (SIZE{3, 2}));
            EXPECT_FALSE(bmp.IsMonochrome());
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) EXPECT_EQ(bmp.GetPixel(x, y), kPicture[y][x]) << x << "," << y;
        }
    }
}

TEST(ImageFile, OneBitBlackAndWhiteBmpIsMonochrome) {
    const Bytes file = MakeBmp(1, false);
    CBitmap bmp;
    ASSERT_TRUE(bmp.LoadMemory(file.data(), file.size()));
    EXPECT_TRUE(bmp.IsMonochrome());
    BITMAP info;
    bmp.GetBitmap(&info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(bmp.GetPixel(0, 0), RGB(255, 255, 255));  // red is light
    EXPECT_EQ(bmp.GetPixel(2, 0), RGB(0, 0, 0));
    EXPECT_EQ(bmp.GetPixel(0, 1), RGB(255, 255, 255));
    EXPECT_EQ(bmp.GetPixel(1, 1), RGB(0, 0, 0));
}

TEST(ImageFile, SixteenBitBitfieldsScaleToEightBits) {
    const Bytes file = MakeBmp(16, false, 3);
    CBitmap bmp;
    std::string error;
    ASSERT_TRUE(bmp.LoadMemory(file.data(), file.size(), &error)) << error;
    EXPECT_EQ(bmp.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(bmp.GetPixel(0, 1), RGB(255, 255, 255));
    // Grey 128 is stored as 16 of 31 and 32 of 63. Scaled back to 8 bits these give 132 and 130,
    // not 128.
    EXPECT_EQ(bmp.GetPixel(2, 1), RGB(132, 130, 132));  // 5 and 6 bits scaled back
}

TEST(ImageFile, DamagedBmpsAreRefused) {
    const Bytes good = MakeBmp(24, false);
    // One header field to overwrite: its offset, the new value and its width.
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        int width;  // 2 or 4 bytes
    };
    // Each case breaks a single field of an otherwise good 24-bit file. For "width beyond data",
    // 1000 pixels at 3 bytes each need far more than the 12-byte rows that are present.
    const Case cases[] = {
        {"header size", 14, 7, 4},
        {"zero width", 18, 0, 4},
        {"negative width", 18, 0xFFFFFFFF, 4},
        {"huge width", 18, 0x7FFFFFFF, 4},
        {"most negative height", 22, 0x80000000u, 4},
        {"planes", 26, 2, 2},
        {"bit depth", 28, 7, 2},
        {"compression", 30, 1, 4},
        {"pixels past the end", 10, 0xFFFFFFF0u, 4},
        {"pixels inside the header", 10, 20, 4},
        {"width beyond data", 18, 1000, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        if (c.width == 2) Put16(bad, c.at, c.value);
        else Put32(bad, c.at, c.value);
        CBitmap bmp;
        std::string error;
        EXPECT_FALSE(bmp.LoadMemory(bad.data(), bad.size(), &error));
        // A refused file must produce an error message and leave the bitmap empty.
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(bmp.IsNull());
    }
    // Truncations: empty, the signature only, short of the info header, and one byte short of the
    // last row.
    for (std::size_t len : {std::size_t(0), std::size_t(2), std::size_t(20), good.size() - 1}) {
        CBitmap bmp;
        EXPECT_FALSE(bmp.LoadMemory(good.data(), len)) << len;
    }
    // A palette that claims more colours than the file holds.
    Bytes palette = MakeBmp(8, false);
    // 200 colours need 800 palette bytes, which the file does not hold.
    Put32(palette, 46, 200);
    CBitmap bmp;
    EXPECT_FALSE(bmp.LoadMemory(palette.data(), palette.size()));
}

TEST(ImageFile, PngRoundTripAndDamage) {
    CBitmap pic(37, 11);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 37; ++x) pic.SetPixel(x, y, RGB(x * 7, y * 23, (x ^ y) * 5));
    // The process id in the name keeps concurrent runs from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / ("gfx_png_" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(pic.SavePng(path.string(), &error)) << error;
    CBitmap back;
    ASSERT_TRUE(back.LoadFile(path.string(), &error)) << error;
    ASSERT_EQ(back.GetSize(), pic.GetSize());
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 37; ++x) ASSERT_EQ(back.GetPixel(x, y), pic.GetPixel(x, y));

    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(EncodePng(pic, bytes, &error));
    // 8 bytes is the PNG signature alone. 33 ends right after the 25-byte header chunk (8 + 25).
    // Half the file stops inside the stream.
    for (std::size_t cut : {std::size_t(8), std::size_t(33), bytes.size() / 2}) {
        CBitmap bmp;
        EXPECT_FALSE(bmp.LoadMemory(bytes.data(), cut)) << cut;
    }
    bytes[40] ^= 0xFF;  // inside the compressed data: the checksum fails
    EXPECT_FALSE(back.LoadMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(back.GetSize(), pic.GetSize());  // a failed load leaves the bitmap as it was
    std::filesystem::remove(path);
    // The file has been removed, so loading its path must fail.
    EXPECT_FALSE(back.LoadFile(path.string(), &error));
    const std::uint8_t junk[] = "not an image at all";
    EXPECT_FALSE(back.LoadMemory(junk, sizeof junk, &error));
}

TEST(ImageFile, CoreAndV5HeadersAreRead) {
    // A 2 x 1 picture with the old 12-byte header and a 3-byte palette: 8-bit indices 1, 0.
    Bytes core(14 + 12 + 2 * 3 + 4, 0);
    core[0] = 'B';
    core[1] = 'M';
    Put32(core, 10, 14 + 12 + 6);
    // A header size of 12 selects the core layout, which has 16-bit width, height, planes and
    // depth at offsets 18, 20, 22 and 24.
    Put32(core, 14, 12);
    Put16(core, 18, 2);
    Put16(core, 20, 1);
    Put16(core, 22, 1);
    Put16(core, 24, 8);
    // Core palette entries are 3 bytes each, so entry 1 starts at 26 + 3.
    core[26 + 3] = 0x30;  // palette entry 1: blue 0x30, green 0x20, red 0x10
    core[26 + 4] = 0x20;
    core[26 + 5] = 0x10;
    // Pixel 0 uses entry 1. Pixel 1 uses entry 0, which was left all zero, so it reads back as
    // black.
    core[32] = 1;
    core[33] = 0;
    CBitmap bmp;
    std::string error;
    ASSERT_TRUE(bmp.LoadMemory(core.data(), core.size(), &error)) << error;
    EXPECT_EQ(bmp.GetPixel(0, 0), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(bmp.GetPixel(1, 0), RGB(0, 0, 0));

    // A 1 x 1 top-down 32-bit picture with a 124-byte header whose masks put alpha in the low
    // byte: the alpha survives.
    Bytes v5(14 + 124 + 4, 0);
    v5[0] = 'B';
    v5[1] = 'M';
    Put32(v5, 10, 14 + 124);
    // A 124-byte header. The channel masks at 54 to 66 follow the fields shared with the 40-byte
    // layout.
    Put32(v5, 14, 124);
    Put32(v5, 18, 1);
    // A height of -1 means top-down.
    Put32(v5, 22, std::uint32_t(-1));
    Put16(v5, 26, 1);
    Put16(v5, 28, 32);
    Put32(v5, 30, 3);
    Put32(v5, 54, 0xFF000000u);  // red
    Put32(v5, 58, 0x00FF0000u);  // green
    Put32(v5, 62, 0x0000FF00u);  // blue
    Put32(v5, 66, 0x000000FFu);  // alpha
    // Read as a little-endian 32-bit word, the masks pick red 0x11, green 0x22, blue 0x33 and
    // alpha 0x80.
    Put32(v5, 138, 0x11223380u);
    ASSERT_TRUE(bmp.LoadMemory(v5.data(), v5.size(), &error)) << error;
    EXPECT_EQ(bmp.GetPixel(0, 0), RGB(0x11, 0x22, 0x33));
    // The stored pixel word keeps alpha in its top byte, the same layout as the 0xFF123456 checked
    // in the raster test.
    EXPECT_EQ(bmp.Bits()[0] >> 24, 0x80u);
}
