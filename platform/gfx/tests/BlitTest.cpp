// BitBlt and its raster operations, monochrome conversions, stretching, AlphaBlend and
// TransparentBlt.

#include <gtest/gtest.h>

#include "platform/gfx/CDC.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

}  // namespace

TEST(Blit, RasterOperationsCombineSourceDestinationAndPattern) {
    // Each expected value comes from the same bitwise operation on the COLORREFs. Results are
    // masked with 0xFFFFFF so the top byte stays zero.
    const COLORREF s = RGB(0xF0, 0x0F, 0x55), d = RGB(0xCC, 0x33, 0xAA), p = RGB(0x81, 0x42, 0x18);
    struct Case {
        DWORD rop;
        COLORREF want;
    };
    const Case cases[] = {
        {SRCCOPY, s},
        {SRCAND, s & d},
        {SRCPAINT, s | d},
        {SRCINVERT, s ^ d},
        {SRCERASE, s & (~d & 0xFFFFFF)},
        {NOTSRCCOPY, ~s & 0xFFFFFF},
        {MERGECOPY, s & p},
        {DSTINVERT, ~d & 0xFFFFFF},
        {PATCOPY, p},
        {PATINVERT, p ^ d},
        {BLACKNESS, 0},
        {WHITENESS, 0xFFFFFF},
    };
    CBitmap src(3, 3, s);
    CDC srcDc(&src);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rop);
        // A fresh destination for each case, so every operation starts from d.
        CBitmap dst(5, 5, d);
        CDC dc(&dst);
        // The brush supplies the pattern p for MERGECOPY, PATCOPY and PATINVERT.
        dc.SelectObject(CBrush(p));
        ASSERT_TRUE(dc.BitBlt(1, 1, 3, 3, &srcDc, 0, 0, c.rop));
        EXPECT_EQ(dst.GetPixel(2, 2), c.want);
        // The corners lie outside the 3 x 3 block at (1,1), so they must keep d.
        EXPECT_EQ(dst.GetPixel(0, 0), d);
        EXPECT_EQ(dst.GetPixel(4, 4), d);
    }
}

TEST(Blit, MonochromeMaskTintsThroughAndThenOr) {
    // The way a skinned button puts a monochrome picture down in a tint: AND with black
    // for set bits, then OR the tint into the holes.
    CBitmap mask;
    ASSERT_TRUE(mask.CreateMonochrome(2, 1));
    mask.SetPixel(0, 0, kBlack);  // the drawn shape
    mask.SetPixel(1, 0, kWhite);  // see-through
    CDC maskDc(&mask);
    const COLORREF back = RGB(10, 200, 30), tint = RGB(250, 100, 0);
    CBitmap dst(2, 1, back);
    CDC dc(&dst);
    dc.SetTextColor(kBlack);
    dc.SetBkColor(kWhite);
    // A monochrome source maps its black bits to the text colour and its white bits to the
    // background colour. Black ANDs the shape pixel to black, and white leaves back.
    dc.BitBlt(0, 0, 2, 1, &maskDc, 0, 0, SRCAND);
    EXPECT_EQ(dst.GetPixel(0, 0), kBlack);
    EXPECT_EQ(dst.GetPixel(1, 0), back);
    dc.SetTextColor(tint);
    dc.SetBkColor(kBlack);
    // Now black bits give the tint and white bits black. Tint OR black is the tint, and black OR
    // back is back.
    dc.BitBlt(0, 0, 2, 1, &maskDc, 0, 0, SRCPAINT);
    EXPECT_EQ(dst.GetPixel(0, 0), tint);
    EXPECT_EQ(dst.GetPixel(1, 0), back);
}

TEST(Blit, ColourToMonochromeMarksTheSourceBackgroundWhite) {
    CBitmap colour(3, 1, RGB(255, 0, 255));
    colour.SetPixel(1, 0, RGB(1, 2, 3));
    CDC src(&colour);
    // Source pixels equal to this background colour become white in the monochrome copy; all
    // others become black.
    src.SetBkColor(RGB(255, 0, 255));
    CBitmap mask;
    ASSERT_TRUE(mask.CreateMonochrome(3, 1));
    CDC dc(&mask);
    dc.BitBlt(0, 0, 3, 1, &src, 0, 0, SRCCOPY);
    EXPECT_EQ(mask.GetPixel(0, 0), kWhite);
    EXPECT_EQ(mask.GetPixel(1, 0), kBlack);
    EXPECT_EQ(mask.GetPixel(2, 0), kWhite);
}

TEST(Blit, StretchBltScalesByNearestPixelAndMirrors) {
    CBitmap src(2, 1);
    src.SetPixel(0, 0, RGB(255, 0, 0));
    src.SetPixel(1, 0, RGB(0, 0, 255));
    CDC srcDc(&src);
    CBitmap dst(6, 2);
    CDC dc(&dst);
    // Going from 2 to 6 wide, each source pixel covers 3 destination columns; going from 1 to 2
    // high, each row is doubled.
    dc.StretchBlt(0, 0, 6, 2, &srcDc, 0, 0, 2, 1, SRCCOPY);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.GetPixel(x, 1), x < 3 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    // A negative width from x 5 runs leftward, mirroring the source, so blue lands in columns
    // 0..2.
    dc.StretchBlt(5, 0, -6, 1, &srcDc, 0, 0, 2, 1, SRCCOPY);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.GetPixel(x, 0), x < 3 ? RGB(0, 0, 255) : RGB(255, 0, 0));
}

TEST(Blit, AlphaBlendMixesWithConstantAlphaRounded) {
    struct Case {
        BYTE s, d, a;
    };
    const Case cases[] = {{255, 0, 127}, {255, 0, 128}, {0, 255, 1}, {200, 100, 255}, {200, 100, 0},
                          {17, 240, 77}, {128, 128, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.s) << " over " << int(c.d) << " at " << int(c.a));
        CBitmap src(4, 4, RGB(c.s, c.s / 2, 255 - c.s));
        CBitmap dst(4, 4, RGB(c.d, c.d / 3, 255 - c.d));
        CDC sdc(&src), ddc(&dst);
        BLENDFUNCTION bf{AC_SRC_OVER, 0, c.a, 0};
        ASSERT_TRUE(ddc.AlphaBlend(0, 0, 4, 4, &sdc, 0, 0, 4, 4, bf));
        // The expected mix is rounded as (s*a + d*(255 - a) + 127) / 255. For 255 over 0, alpha
        // 127 gives 32512 / 255 = 127 and alpha 128 gives 32767 / 255 = 128.
        auto mix = [&](int s, int d) { return BYTE((s * c.a + d * (255 - c.a) + 127) / 255); };
        EXPECT_EQ(dst.GetPixel(2, 2), RGB(mix(c.s, c.d), mix(c.s / 2, c.d / 3), mix(255 - c.s, 255 - c.d)));
    }
}

TEST(Blit, AlphaBlendStretchesAndRefusesSourcesOutsideTheBitmap) {
    CBitmap src(2, 2, RGB(200, 0, 0));
    src.SetPixel(1, 1, RGB(0, 200, 0));
    CBitmap dst(8, 8, RGB(0, 0, 0));
    CDC sdc(&src), ddc(&dst);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 128, 0};
    ASSERT_TRUE(ddc.AlphaBlend(0, 0, 8, 8, &sdc, 0, 0, 2, 2, bf));
    // Each source pixel stretches to a 4 x 4 block. Half of 200 over black is (25600 + 127) / 255
    // = 100.
    EXPECT_EQ(dst.GetPixel(1, 1), RGB(100, 0, 0));
    EXPECT_EQ(dst.GetPixel(6, 6), RGB(0, 100, 0));
    EXPECT_EQ(dst.GetPixel(6, 1), RGB(100, 0, 0));
    // A source rectangle starting at x 1 with width 2 runs past the 2-wide bitmap, and a negative
    // destination width is refused, unlike StretchBlt's mirroring.
    EXPECT_FALSE(ddc.AlphaBlend(0, 0, 8, 8, &sdc, 1, 0, 2, 2, bf));
    EXPECT_FALSE(ddc.AlphaBlend(0, 0, -8, 8, &sdc, 0, 0, 2, 2, bf));
}

TEST(Blit, AlphaBlendWithPerPixelAlphaTakesPremultipliedSources) {
    CBitmap src(1, 1);
    src.Bits()[0] = 0x80400000u;  // alpha 128, premultiplied red 64
    CBitmap dst(1, 1, RGB(0, 0, 200));
    CDC sdc(&src), ddc(&dst);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(ddc.AlphaBlend(0, 0, 1, 1, &sdc, 0, 0, 1, 1, bf));
    // Red is the premultiplied 64 plus nothing from the destination. Blue keeps 200 * 127 / 255,
    // which rounds to 100.
    EXPECT_EQ(dst.GetPixel(0, 0), RGB(64, 0, 100));
}

TEST(Blit, TransparentBltLeavesOutTheKeyColour) {
    const COLORREF key = RGB(255, 0, 255), ink = RGB(9, 99, 199), back = RGB(50, 50, 50);
    CBitmap src(2, 2, key);
    src.SetPixel(0, 0, ink);
    CBitmap dst(4, 4, back);
    CDC sdc(&src), ddc(&dst);
    // The 2 x 2 source fills 4 x 4, so the ink pixel covers (0..1, 0..1).
    ASSERT_TRUE(ddc.TransparentBlt(0, 0, 4, 4, &sdc, 0, 0, 2, 2, key));
    EXPECT_EQ(dst.GetPixel(0, 0), ink);
    EXPECT_EQ(dst.GetPixel(1, 1), ink);
    EXPECT_EQ(dst.GetPixel(2, 0), back);
    EXPECT_EQ(dst.GetPixel(3, 3), back);
}

TEST(Blit, BlitsAreClippedToTheDestination) {
    CBitmap src(10, 10, RGB(1, 1, 1));
    CBitmap dst(10, 10, RGB(0, 0, 0));
    CDC sdc(&src), ddc(&dst);
    ddc.IntersectClipRect(2, 2, 4, 4);
    // The rectangles reach far past both bitmaps, but only the 2 x 2 clip area at (2,2) may
    // change.
    ddc.BitBlt(-5, -5, 100, 100, &sdc, -5, -5, SRCCOPY);
    int n = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) n += dst.GetPixel(x, y) == RGB(1, 1, 1);
    // The 2 x 2 clip area is exactly four pixels.
    EXPECT_EQ(n, 4);
}
