// Pixels, rectangles, frames, lines, shapes, clipping and the context's state.

#include <gtest/gtest.h>

#include "platform/gfx/CDC.h"

namespace {

constexpr COLORREF kBack = RGB(10, 20, 30);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Counts the pixels of one colour, and their bounding box.
struct Ink {
    // The box starts inverted, so the first match sets all four sides. Right and bottom are
    // exclusive.
    int count = 0;
    RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
};
Ink Find(const CBitmap& b, COLORREF c) {
    Ink ink;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.GetPixel(x, y) == c) {
                ++ink.count;
                ink.box.left = std::min<LONG>(ink.box.left, x);
                ink.box.top = std::min<LONG>(ink.box.top, y);
                ink.box.right = std::max<LONG>(ink.box.right, x + 1);
                ink.box.bottom = std::max<LONG>(ink.box.bottom, y + 1);
            }
    return ink;
}

}  // namespace

TEST(Raster, PixelLayoutIsBgraWithColorrefAtTheInterface) {
    const COLORREF c = RGB(0x12, 0x34, 0x56);
    // The pixel word puts alpha 0xFF on top with red above green above blue. A COLORREF instead
    // holds red in its low byte: 0x00563412.
    EXPECT_EQ(PixelFromColor(c), 0xFF123456u);
    EXPECT_EQ(ColorFromPixel(0xFF123456u), c);
    CBitmap b(1, 1, c);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(b.Bits());
    EXPECT_EQ(bytes[0], 0x56);  // blue first, as a 32-bit ZPixmap on a little-endian server
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[2], 0x12);
}

TEST(Raster, FillRectHonoursOriginAndExcludesRightBottom) {
    CBitmap b(20, 20, kBack);
    CDC dc(&b);
    // Origin (5, 6) moves the logical rectangle {1,1,4,3} to device {6,7,9,9}: 3 x 2 = 6 pixels.
    dc.SetViewportOrg(5, 6);
    dc.FillRect({1, 1, 4, 3}, CBrush(kRed));
    const Ink ink = Find(b, kRed);
    EXPECT_EQ(ink.count, 6);
    EXPECT_EQ(ink.box, (RECT{6, 7, 9, 9}));
    // FillSolidRect leaves its colour as the background colour, as the framework's does.
    dc.FillSolidRect(0, 0, 1, 1, kBlue);
    EXPECT_EQ(dc.GetBkColor(), kBlue);
    EXPECT_EQ(b.GetPixel(5, 6), kBlue);
    // Drawing outside the bitmap is clipped, not a crash.
    dc.FillSolidRect(-100, -100, 1000, 1000, kRed);
    // Only the 20 x 20 = 400 pixels inside the bitmap are painted.
    EXPECT_EQ(Find(b, kRed).count, 400);
}

TEST(Raster, ClippingIsSystemClipAndSelectedRegionTogether) {
    CBitmap b(30, 10, kBack);
    CDC dc(&b);
    // The system clip is two 10-wide columns, x 0..10 and 20..30.
    CRgn visible(RECT{0, 0, 10, 10});
    visible.UnionRect({20, 0, 30, 10});
    dc.SetSystemClip(&visible);
    // Intersecting with x 5..25, rows 0..5 leaves x 5..10 and 20..25, each 5 x 5.
    dc.IntersectClipRect(5, 0, 25, 5);
    dc.FillSolidRect(0, 0, 30, 10, kRed);
    Ink ink = Find(b, kRed);
    EXPECT_EQ(ink.count, 5 * 5 + 5 * 5);
    EXPECT_EQ(b.GetPixel(4, 0), kBack);
    EXPECT_EQ(b.GetPixel(5, 0), kRed);
    EXPECT_EQ(b.GetPixel(15, 0), kBack);
    EXPECT_EQ(b.GetPixel(24, 4), kRed);
    EXPECT_EQ(b.GetPixel(24, 5), kBack);
    RECT box;
    EXPECT_EQ(dc.GetClipBox(&box), COMPLEXREGION);
    // The clip box is the bounding box of both pieces.
    EXPECT_EQ(box, (RECT{5, 0, 25, 5}));

    // SaveDC/RestoreDC bring the selected clip back; the system clip stays.
    b.Fill(kBack);
    const int saved = dc.SaveDC();
    // Excluding x < 8 leaves 8..10 and 20..25 in rows 0..5, so 2*5 + 5*5. Origin 1 turns logical
    // -1 into device 0.
    dc.ExcludeClipRect(0, 0, 8, 10);
    dc.SetViewportOrg(1, 0);
    dc.FillSolidRect(-1, 0, 30, 10, kRed);
    EXPECT_EQ(Find(b, kRed).count, 2 * 5 + 5 * 5);
    ASSERT_TRUE(dc.RestoreDC(saved));
    EXPECT_EQ(dc.GetViewportOrg(), (POINT{0, 0}));
    dc.SelectClipRgn(nullptr);
    b.Fill(kBack);
    dc.FillSolidRect(0, 0, 30, 10, kRed);
    // Only the system clip remains: 2 columns of 10 x 10.
    EXPECT_EQ(Find(b, kRed).count, 200);
    // No saved state is left, so restoring the most recent one fails.
    EXPECT_FALSE(dc.RestoreDC(-1));
}

TEST(Raster, Draw3dRectGivesTheFarCornersToBottomRight) {
    CBitmap b(10, 10, kBack);
    CDC dc(&b);
    // Top and left use the first colour, bottom and right the second. The right and bottom edges
    // are the columns and rows just inside them, 5 and 4. Red is the top row of 4 plus the left
    // column of 3, sharing (1,1). Blue is the right column of 4 plus the bottom row of 5, sharing
    // (5,4).
    dc.Draw3dRect(RECT{1, 1, 6, 5}, kRed, kBlue);
    EXPECT_EQ(b.GetPixel(1, 1), kRed);
    EXPECT_EQ(b.GetPixel(4, 1), kRed);
    EXPECT_EQ(b.GetPixel(5, 1), kBlue);  // top-right corner
    EXPECT_EQ(b.GetPixel(1, 3), kRed);
    EXPECT_EQ(b.GetPixel(1, 4), kBlue);  // bottom-left corner
    EXPECT_EQ(b.GetPixel(5, 4), kBlue);
    EXPECT_EQ(b.GetPixel(3, 3), kBack);
    EXPECT_EQ(Find(b, kRed).count, 4 + 3 - 1);
    EXPECT_EQ(Find(b, kBlue).count, 4 + 5 - 1);
}

TEST(Raster, DrawEdgeUsesSystemColoursAndAdjusts) {
    CBitmap b(10, 10, kBack);
    CDC dc(&b);
    RECT r{0, 0, 10, 10};
    dc.SetBkColor(kRed);
    // A sunken edge is two pixels deep: shadow over highlight outside, dark shadow over light
    // inside. BF_ADJUST shrinks r by 2 on each side and BF_MIDDLE fills the rest with the button
    // face colour.
    dc.DrawEdge(&r, EDGE_SUNKEN, BF_RECT | BF_ADJUST | BF_MIDDLE);
    EXPECT_EQ(r, (RECT{2, 2, 8, 8}));
    EXPECT_EQ(b.GetPixel(0, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(b.GetPixel(9, 9), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(b.GetPixel(1, 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(b.GetPixel(8, 8), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(b.GetPixel(5, 5), GetSysColor(COLOR_BTNFACE));
    // The background colour is restored after drawing.
    EXPECT_EQ(dc.GetBkColor(), kRed);
}

TEST(Raster, LinesExcludeTheirEndPoint) {
    CBitmap b(10, 10, kBack);
    CDC dc(&b);
    dc.SelectObject(CPen(PS_SOLID, 1, kRed));
    dc.MoveTo(1, 1);
    dc.LineTo(5, 1);
    // The end point (5,1) is not drawn, so the box stops at x 5.
    EXPECT_EQ(Find(b, kRed).box, (RECT{1, 1, 5, 2}));
    EXPECT_EQ(dc.GetCurrentPosition(), (POINT{5, 1}));
    dc.LineTo(5, 5);  // continues from the end point, which it now draws
    EXPECT_EQ(b.GetPixel(5, 1), kRed);
    EXPECT_EQ(b.GetPixel(5, 5), kBack);
    b.Fill(kBack);
    dc.MoveTo(0, 0);
    // A 45-degree line from (0,0) to (4,4) draws exactly (0,0) to (3,3).
    dc.LineTo(4, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b.GetPixel(i, i), kRed);
    EXPECT_EQ(Find(b, kRed).count, 4);
}

TEST(Raster, StyledPensLeaveGapsOrFillThemWithTheBackground) {
    CBitmap b(40, 2, kBack);
    CDC dc(&b);
    dc.SelectObject(CPen(PS_DOT, 1, kRed));
    dc.SetBkMode(TRANSPARENT);
    dc.MoveTo(0, 0);
    dc.LineTo(40, 0);
    const int on = Find(b, kRed).count;
    // The bounds allow any dot pattern that leaves gaps, without fixing its exact spacing.
    EXPECT_GT(on, 10);
    EXPECT_LT(on, 30);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(kBlue);
    dc.MoveTo(0, 1);
    dc.LineTo(40, 1);
    // Opaque mode draws the same dots again, doubling the red count, and fills the gaps with the
    // background colour.
    EXPECT_EQ(Find(b, kRed).count, 2 * on);
    EXPECT_EQ(Find(b, kBlue).count, 40 - on);
}

TEST(Raster, RectangleOutlinesWithPenAndFillsWithBrush) {
    CBitmap b(10, 10, kBack);
    CDC dc(&b);
    dc.SelectObject(CPen(PS_SOLID, 1, kRed));
    dc.SelectObject(CBrush(kBlue));
    dc.Rectangle(1, 1, 6, 5);
    EXPECT_EQ(Find(b, kRed).box, (RECT{1, 1, 6, 5}));
    // The outline covers x 1..5 and y 1..4: two rows of 5 plus two columns of the 2 pixels between
    // them. Inside it, 3 x 2 pixels are brush-filled.
    EXPECT_EQ(Find(b, kRed).count, 2 * 5 + 2 * 2);
    EXPECT_EQ(Find(b, kBlue).count, 3 * 2);
    // Without a pen the platform leaves out the last column and row.
    b.Fill(kBack);
    dc.SelectNullPen();
    dc.Rectangle(1, 1, 6, 5);
    EXPECT_EQ(Find(b, kBlue).box, (RECT{1, 1, 5, 4}));
    // A hollow brush draws only the outline.
    b.Fill(kBack);
    dc.SelectObject(CPen(PS_SOLID, 2, kRed));
    dc.SelectNullBrush();
    dc.Rectangle(0, 0, 10, 10);
    // The 2-pixel pen paints a 2-pixel border, so 100 minus the 6 x 6 middle.
    EXPECT_EQ(Find(b, kRed).count, 100 - 36);
}

TEST(Raster, EllipseTouchesItsBoxAndIsSymmetric) {
    CBitmap b(30, 20, kBack);
    CDC dc(&b);
    dc.SelectObject(CPen(PS_SOLID, 1, kRed));
    dc.SelectObject(CBrush(kBlue));
    dc.Ellipse(2, 3, 27, 18);
    Ink outline = Find(b, kRed), inside = Find(b, kBlue);
    EXPECT_EQ(outline.box, (RECT{2, 3, 27, 18}));
    EXPECT_EQ(b.GetPixel(14, 10), kBlue);
    EXPECT_EQ(b.GetPixel(2, 3), kBack);  // corners stay outside
    for (int y = 3; y < 18; ++y)
        for (int x = 2; x < 27; ++x) {
            // The ellipse's box is x 2..27, y 3..18, so the mirror images are 28 - x (2 pairs with
            // 26) and 20 - y (3 pairs with 17).
            EXPECT_EQ(b.GetPixel(x, y), b.GetPixel(28 - x, y)) << x << "," << y;
            EXPECT_EQ(b.GetPixel(x, y), b.GetPixel(x, 20 - y)) << x << "," << y;
        }
    // Every outline pixel has an outline neighbour on both sides (a closed curve, no gaps).
    for (int y = 3; y < 18; ++y)
        for (int x = 2; x < 27; ++x) {
            if (b.GetPixel(x, y) != kRed) continue;
            // n counts the red pixels among the eight neighbours.
            int n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && b.GetPixel(x + dx, y + dy) == kRed) ++n;
            EXPECT_GE(n, 2) << x << "," << y;
        }
    EXPECT_GT(inside.count, 200);
}

TEST(Raster, ArcDrawsOnlyTheCounterClockwiseSweepAndNeverFills) {
    CBitmap b(40, 40, kBack);
    CDC dc(&b);
    dc.SelectObject(CPen(PS_SOLID, 1, kRed));
    dc.SelectObject(CBrush(kBlue));
    // From the right-hand end to the left-hand end, counter-clockwise: the upper half.
    dc.Arc(0, 0, 40, 40, 40, 20, 0, 20);
    Ink upper = Find(b, kRed);
    EXPECT_EQ(Find(b, kBlue).count, 0);
    EXPECT_EQ(upper.box.top, 0);
    // Bottom up to 21 lets row 20 hold the arc's end points.
    EXPECT_LE(upper.box.bottom, 21);
    EXPECT_EQ(upper.box.left, 0);
    EXPECT_EQ(upper.box.right, 40);
    // Start and end on the same ray: the whole ellipse, as the positioner draws its rings.
    b.Fill(kBack);
    dc.Arc(0, 0, 40, 40, 20, 0, 20, 0);
    Ink full = Find(b, kRed);
    EXPECT_EQ(full.box, (RECT{0, 0, 40, 40}));
    // A full ring is about twice the upper half; the tolerance covers pixels near where the halves
    // meet.
    EXPECT_NEAR(full.count, 2 * upper.count, 6);
}

TEST(Raster, PolygonFillsInsideAndOutlines) {
    CBitmap b(20, 20, kBack);
    CDC dc(&b);
    dc.SelectObject(CPen(PS_SOLID, 1, kRed));
    dc.SelectObject(CBrush(kBlue));
    const POINT tri[3] = {{2, 2}, {17, 2}, {2, 17}};
    dc.Polygon(tri, 3);
    EXPECT_EQ(b.GetPixel(5, 5), kBlue);
    // (15,15) lies beyond the hypotenuse from (17,2) to (2,17).
    EXPECT_EQ(b.GetPixel(15, 15), kBack);
    EXPECT_EQ(b.GetPixel(2, 2), kRed);
    EXPECT_EQ(b.GetPixel(2, 10), kRed);
}

TEST(Raster, FocusRectangleTogglesByXor) {
    CBitmap b(10, 10, kBack);
    CDC dc(&b);
    dc.DrawFocusRect({1, 1, 9, 9});
    // The first call changes some pixels but not all of them. Repeating the XOR restores all 100.
    EXPECT_GT(Find(b, kBack).count, 64);
    EXPECT_LT(Find(b, kBack).count, 100);
    dc.DrawFocusRect({1, 1, 9, 9});
    EXPECT_EQ(Find(b, kBack).count, 100);
}

TEST(Raster, MonochromeTargetsMapColoursToBlackOrWhite) {
    CBitmap mask;
    ASSERT_TRUE(mask.CreateMonochrome(4, 1));
    CDC dc(&mask);
    // A light colour becomes white and a dark one black.
    dc.FillSolidRect(0, 0, 2, 1, RGB(250, 250, 200));
    dc.FillSolidRect(2, 0, 2, 1, RGB(60, 0, 90));
    EXPECT_EQ(mask.GetPixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(mask.GetPixel(3, 0), RGB(0, 0, 0));
}

TEST(Raster, RegionsFillAndFrameInLogicalCoordinates) {
    CBitmap b(20, 20, kBack);
    CDC dc(&b);
    dc.SetViewportOrg(2, 0);
    CRgn l(RECT{0, 0, 6, 6});
    // A 6 x 6 square plus a 3 x 6 stem below it: 36 + 18 pixels. Origin 2 moves the box to x 2..8.
    l.UnionRect({0, 6, 3, 12});  // an L shape
    dc.FillRgn(&l, CBrush(kBlue));
    EXPECT_EQ(Find(b, kBlue).count, 36 + 18);
    EXPECT_EQ(Find(b, kBlue).box, (RECT{2, 0, 8, 12}));
    b.Fill(kBack);
    // A one-pixel frame along the region's outline. (4,2) is logical (2,2), inside the square.
    // (4,9) is logical (2,9), the stem's right edge. (7,5) is logical (5,5), the square's corner.
    dc.FrameRgn(&l, CBrush(kRed), 1, 1);
    EXPECT_EQ(b.GetPixel(2, 0), kRed);
    EXPECT_EQ(b.GetPixel(4, 2), kBack);  // inside the thick part
    EXPECT_EQ(b.GetPixel(3, 9), kBack);  // the stem is 3 wide: one pixel of it stays inside
    EXPECT_EQ(b.GetPixel(4, 9), kRed);
    EXPECT_EQ(b.GetPixel(7, 5), kRed);
}

TEST(Raster, CompatibleBitmapsFollowTheContext) {
    CBitmap mono;
    ASSERT_TRUE(mono.CreateMonochrome(2, 2));
    // fresh has no bitmap selected, and a bitmap compatible with it is colour.
    CDC monoDc(&mono), colourDc, fresh;
    CBitmap colour(2, 2);
    colourDc.SelectObject(&colour);
    CBitmap a, c, f;
    ASSERT_TRUE(a.CreateCompatibleBitmap(&monoDc, 5, 4));
    ASSERT_TRUE(c.CreateCompatibleBitmap(&colourDc, 5, 4));
    ASSERT_TRUE(f.CreateCompatibleBitmap(&fresh, 5, 4));
    EXPECT_TRUE(a.IsMonochrome());
    EXPECT_FALSE(c.IsMonochrome());
    EXPECT_FALSE(f.IsMonochrome());
    EXPECT_EQ(c.GetSize(), (SIZE{5, 4}));
    EXPECT_EQ(colourDc.GetDeviceCaps(BITSPIXEL), 32);
    EXPECT_EQ(monoDc.GetDeviceCaps(BITSPIXEL), 1);
    EXPECT_EQ(colourDc.GetDeviceCaps(LOGPIXELSY), 96);
}

TEST(Raster, HugeShapesAreClippedNotWalked) {
    // Shapes far larger than the bitmap cost only what is visible (each would otherwise step
    // through about a billion pixels or rows).
    CBitmap b(16, 16, kBack);
    CDC dc(&b);
    dc.SelectObject(CPen(PS_DOT, 1, kRed));
    dc.SelectObject(CBrush(kBlue));
    // A dotted line two billion pixels long crossing row 8.
    dc.MoveTo(-1000000000, 8);
    dc.LineTo(1000000000, 8);
    EXPECT_GT(Find(b, kRed).count, 4);
    dc.SelectObject(CPen(PS_SOLID, 1, kRed));
    dc.Ellipse(-1000000000, -1000000000, 1000000000, 1000000000);
    EXPECT_EQ(b.GetPixel(3, 3), kBlue);
    // The pie sweeps from the right-hand point (1e9, 0) to the top (0, -1e9).
    dc.Pie(-1000000000, -1000000000, 1000000000, 1000000000, 1000000000, 0, 0, -1000000000);
    const POINT big[3] = {{-2000000000, -2000000000}, {2000000000, 0}, {0, 2000000000}};
    dc.Polygon(big, 3);
    TRIVERTEX v[2];
    v[0].x = -2000000000;
    v[1].x = 2000000000;
    v[1].y = 16;
    GRADIENT_RECT gr{0, 1};
    dc.GradientFill(v, 2, &gr, 1, GRADIENT_FILL_RECT_H);
    EXPECT_EQ(b.GetPixel(3, 3), RGB(0, 0, 0));
    CBitmap src(2, 2, kRed);
    CDC sdc(&src);
    // The 2 x 2 red source is stretched over a destination far larger than the bitmap.
    dc.StretchBlt(-100000000, -100000000, 200000000, 200000000, &sdc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(b.GetPixel(3, 3), kRed);
    dc.SetViewportOrg(INT32_MAX - 5, INT32_MIN + 5);
    dc.FillSolidRect(INT32_MAX - 5, 0, 100, 100, kBlue);  // far outside after the offset
    // The pixel is still red, so this fill lands nowhere on the bitmap.
    EXPECT_EQ(b.GetPixel(3, 3), kRed);
}

TEST(Raster, PieAndChordFillTheSweptPart) {
    struct Case {
        bool pie;
        POINT start, end;
        POINT in, out1, out2;
    };
    // The ellipse is 0..40 square, centred at (20,20). (40,20) is its right end, (20,0) its top
    // and (0,20) its left end. Going counter-clockwise from start to end gives the quarter, the
    // other three quarters, or the half named. (42,42) lies outside the box.
    const Case cases[] = {
        {true, {40, 20}, {20, 0}, {30, 10}, {10, 10}, {30, 30}},   // top-right quarter
        {true, {20, 0}, {40, 20}, {10, 30}, {30, 10}, {42, 42}},   // the other three quarters
        {false, {40, 20}, {0, 20}, {20, 8}, {20, 32}, {2, 2}},     // upper half
        {false, {0, 20}, {40, 20}, {20, 32}, {20, 8}, {38, 38}},   // lower half
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pie << " " << c.start.x << "," << c.start.y);
        CBitmap b(44, 44, kBack);
        CDC dc(&b);
        dc.SelectObject(CPen(PS_SOLID, 1, kRed));
        dc.SelectObject(CBrush(kBlue));
        if (c.pie) dc.Pie(0, 0, 40, 40, c.start.x, c.start.y, c.end.x, c.end.y);
        else dc.Chord(0, 0, 40, 40, c.start.x, c.start.y, c.end.x, c.end.y);
        EXPECT_EQ(b.GetPixel(c.in.x, c.in.y), kBlue);
        EXPECT_EQ(b.GetPixel(c.out1.x, c.out1.y), kBack);
        EXPECT_EQ(b.GetPixel(c.out2.x, c.out2.y), kBack);
    }
}
