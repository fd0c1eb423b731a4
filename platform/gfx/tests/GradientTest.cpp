// GradientFill against a direct computation of its definition.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/CDC.h"

namespace {

// Pixels a call leaves untouched keep this colour, so the tests compare against it to tell drawn
// pixels from undrawn ones.
constexpr COLORREF kBack = RGB(1, 2, 3);

// Moves each 8-bit channel into the high byte of its 16-bit COLOR16 and leaves the low byte zero,
// so 200 becomes 0xC800 (51200).
TRIVERTEX V(int x, int y, COLORREF c) {
    TRIVERTEX v;
    v.x = x;
    v.y = y;
    v.Red = COLOR16(GetRValue(c) << 8);
    v.Green = COLOR16(GetGValue(c) << 8);
    v.Blue = COLOR16(GetBValue(c) << 8);
    return v;
}

// Reference: the colour of pixel (x, y) of a triangle from barycentric weights at the pixel's
// top-left corner, each channel's 16-bit value truncated to its high byte; whether the pixel's
// centre lies inside (1), on an edge (0) or outside (-1).
int ReferenceTriangle(const TRIVERTEX* v, int x, int y, COLORREF* out) {
    // Twice the signed area of the triangle a, b, p. Its sign tells which side of the line ab the
    // point p lies on.
    auto cross = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    const double cx = x + 0.5, cy = y + 0.5;
    // The area is signed. Dividing by it makes all three weights positive inside the triangle
    // whichever way the vertices wind.
    const double area = cross(v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y);
    const double w0 = cross(v[1].x, v[1].y, v[2].x, v[2].y, cx, cy) / area;
    const double w1 = cross(v[2].x, v[2].y, v[0].x, v[0].y, cx, cy) / area;
    const double w2 = 1 - w0 - w1;
    // The small tolerance lets a centre lying exactly on an edge count as on the edge rather than
    // outside.
    if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9) return -1;
    // The colour weights are taken at the pixel's integer corner, not at the centre used for
    // coverage. A corner can lie outside the triangle even when the centre is inside, so these
    // weights may be negative or exceed 1.
    const double c0 = cross(v[1].x, v[1].y, v[2].x, v[2].y, x, y) / area;
    const double c1 = cross(v[2].x, v[2].y, v[0].x, v[0].y, x, y) / area;
    const double c2 = 1 - c0 - c1;
    auto ch = [&](COLOR16 a, COLOR16 b, COLOR16 c) {
        // The weighted 16-bit sum divided by 256 and floored gives the high byte. For example,
        // halfway between 0xFF00 and 0 gives 32640 / 256 = 127.5, which becomes 127. The clamp
        // keeps corners outside the triangle in 0..255.
        return BYTE(std::clamp(int(std::floor((a * c0 + b * c1 + c * c2) / 256.0)), 0, 255));
    };
    *out = RGB(ch(v[0].Red, v[1].Red, v[2].Red), ch(v[0].Green, v[1].Green, v[2].Green),
               ch(v[0].Blue, v[1].Blue, v[2].Blue));
    // Pixels on an edge return 0; the test checks neither their colour nor their coverage.
    return std::min({w0, w1, w2}) < 1e-9 ? 0 : 1;
}

// The largest absolute difference over the red, green and blue channels.
int MaxChannelDiff(COLORREF a, COLORREF b) {
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
}

}  // namespace

TEST(Gradient, HorizontalAndVerticalRectanglesInterpolateFromTheLowEnd) {
    for (ULONG mode : {GRADIENT_FILL_RECT_H, GRADIENT_FILL_RECT_V}) {
        SCOPED_TRACE(mode);
        CBitmap b(40, 30, kBack);
        CDC dc(&b);
        // Corners given lower-right first: the colour still starts at the left (top) edge.
        TRIVERTEX v[2] = {V(35, 25, RGB(200, 100, 0)), V(5, 5, RGB(0, 50, 250))};
        // The indices are the two corners in v. The upper-left slot names v[0], which here is
        // really the lower-right corner.
        GRADIENT_RECT gr{0, 1};
        ASSERT_TRUE(dc.GradientFill(v, 2, &gr, 1, mode));
        // The rectangle spans x 5..35 (30 pixels) horizontally and y 5..25 (20 pixels) vertically.
        const int extent = mode == GRADIENT_FILL_RECT_H ? 30 : 20;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                // The fill covers [5,35) x [5,25); the right and bottom edges are excluded.
                const bool in = x >= 5 && x < 35 && y >= 5 && y < 25;
                if (!in) {
                    ASSERT_EQ(b.GetPixel(x, y), kBack) << x << "," << y;
                    continue;
                }
                const int i = mode == GRADIENT_FILL_RECT_H ? x - 5 : y - 5;
                // Expected channel in 8.8 fixed point, truncated. It starts at v[1]'s colour and
                // moves toward v[0]'s by i / extent. For horizontal mode at x = 20, i = 15, red is
                // (0 + 200*256*15/30) >> 8 = 100 and green is (12800 + 50*256*15/30) >> 8 = 75.
                auto ch = [&](int c0, int c1) { return BYTE((c0 * 256 + (c1 - c0) * 256 * i / extent) >> 8); };
                ASSERT_EQ(b.GetPixel(x, y), RGB(ch(0, 200), ch(50, 100), ch(250, 0))) << x << "," << y;
            }
    }
}

TEST(Gradient, TrianglesMatchTheReferenceAndCoverExactlyTheirPixels) {
    CBitmap b(64, 48, kBack);
    CDC dc(&b);
    // Pure red, green and blue vertices make each channel follow a single weight.
    const TRIVERTEX v[3] = {V(3, 2, RGB(255, 0, 0)), V(60, 20, RGB(0, 255, 0)), V(10, 45, RGB(0, 0, 255))};
    GRADIENT_TRIANGLE t{0, 1, 2};
    ASSERT_TRUE(dc.GradientFill(v, 3, &t, 1, GRADIENT_FILL_TRIANGLE));
    int covered = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            COLORREF want;
            const int where = ReferenceTriangle(v, x, y, &want);
            if (where == 1) {
                ++covered;
                // A difference of 1 per channel absorbs rounding.
                EXPECT_LE(MaxChannelDiff(b.GetPixel(x, y), want), 1) << x << "," << y;
            } else if (where == -1) {
                EXPECT_EQ(b.GetPixel(x, y), kBack) << x << "," << y;
            }
        }
    // The triangle's area is ((57*43) - (18*7)) / 2 = 1162.5, so about 1160 pixels. This bound
    // catches a fill that draws little or nothing.
    EXPECT_GT(covered, 900);
}

TEST(Gradient, RadialFanLeavesNoGapAndPeaksAtTheCentre) {
    // The nine-vertex fan that skinned backgrounds are drawn with.
    const int w = 120, h = 70;
    CBitmap b(w, h, kBack);
    CDC dc(&b);
    const COLORREF rim = RGB(40, 30, 20), centre = RGB(240, 220, 200);
    const POINT c{40, 30};
    // The four corners and four edge midpoints of the whole bitmap, in order around its border.
    const POINT outer[8] = {{0, 0}, {w / 2, 0}, {w, 0}, {w, h / 2}, {w, h}, {w / 2, h}, {0, h}, {0, h / 2}};
    TRIVERTEX v[9];
    for (int i = 0; i < 8; ++i) v[i] = V(outer[i].x, outer[i].y, rim);
    v[8] = V(c.x, c.y, centre);
    GRADIENT_TRIANGLE t[8];
    // Triangle i joins the centre (index 8) to rim points i and i+1. The modulo closes the fan
    // with rim points 7 and 0.
    for (ULONG i = 0; i < 8; ++i) t[i] = {8, i, (i + 1) % 8};
    ASSERT_TRUE(dc.GradientFill(v, 9, t, 8, GRADIENT_FILL_TRIANGLE));
    // Any pixel missed by every triangle would keep kBack, so this check catches gaps along shared
    // edges.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_NE(b.GetPixel(x, y), kBack) << x << "," << y;
    EXPECT_EQ(b.GetPixel(c.x, c.y), centre);
    // Pixel (119, 69) is next to the rim vertex (120, 70), so its colour must be within 3 of the
    // rim colour.
    EXPECT_LE(MaxChannelDiff(b.GetPixel(w - 1, h - 1), rim), 3);
    // Brightness falls off monotonically along a row away from the centre.
    for (int x = c.x; x + 1 < w; ++x) EXPECT_GE(GetRValue(b.GetPixel(x, c.y)), GetRValue(b.GetPixel(x + 1, c.y)));
}

TEST(Gradient, BadMeshIndicesAndModesAreRefused) {
    CBitmap b(4, 4, kBack);
    CDC dc(&b);
    // Only two vertices exist, so valid indices are 0 and 1.
    TRIVERTEX v[2] = {V(0, 0, 0), V(4, 4, 0)};
    // Index 2 is past the end of v.
    GRADIENT_RECT bad{0, 2};
    EXPECT_FALSE(dc.GradientFill(v, 2, &bad, 1, GRADIENT_FILL_RECT_H));
    GRADIENT_TRIANGLE t{0, 1, 5};
    EXPECT_FALSE(dc.GradientFill(v, 2, &t, 1, GRADIENT_FILL_TRIANGLE));
    GRADIENT_RECT ok{0, 1};
    // 7 is none of the fill modes.
    EXPECT_FALSE(dc.GradientFill(v, 2, &ok, 1, 7));
    // None of the refused calls may have drawn anything.
    EXPECT_EQ(b.GetPixel(1, 1), kBack);
}
