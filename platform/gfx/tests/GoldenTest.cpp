// Reference pictures for the shapes whose exact pixels are hard to state point by point
// (ellipses, arcs, pies, chords, wide and dotted pens, polygons). Compared with a small
// tolerance; run with QM_BLESS_GOLDEN=1 to rewrite the references after a deliberate change,
// and look at them before committing.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx/CDC.h"

namespace {

std::string GoldenPath(const char* name) { return std::string(QM_GFX_GOLDEN_DIR) + "/" + name; }

// Passes when at most maxDiffering pixels differ, none by more than maxChannel per channel.
void ExpectMatchesGolden(const CBitmap& actual, const char* name, int maxChannel = 2, int maxDiffering = 8) {
    const std::string path = GoldenPath(name);
    if (std::getenv("QM_BLESS_GOLDEN")) {
        ASSERT_TRUE(actual.SavePng(path));
        GTEST_SKIP() << "blessed " << path;
    }
    CBitmap golden;
    std::string error;
    ASSERT_TRUE(golden.LoadFile(path, &error)) << error;
    ASSERT_EQ(golden.GetSize(), actual.GetSize());
    int differing = 0, worst = 0;
    for (int y = 0; y < golden.Height(); ++y)
        for (int x = 0; x < golden.Width(); ++x) {
            const COLORREF a = actual.GetPixel(x, y), g = golden.GetPixel(x, y);
            const int d = std::max({std::abs(GetRValue(a) - GetRValue(g)), std::abs(GetGValue(a) - GetGValue(g)),
                                    std::abs(GetBValue(a) - GetBValue(g))});
            worst = std::max(worst, d);
            if (d > maxChannel) ++differing;
        }
    if (differing > maxDiffering) {
        actual.SavePng(testing::TempDir() + "/actual_" + name);
        ADD_FAILURE() << differing << " pixels differ from " << path << " (worst by " << worst
                      << "); actual picture written to " << testing::TempDir();
    }
}

}  // namespace

TEST(Golden, Shapes) {
    CBitmap b(160, 120);
    CDC dc(&b);
    dc.FillSolidRect(0, 0, 160, 120, RGB(240, 240, 240));
    dc.SelectObject(CPen(PS_SOLID, 1, RGB(0, 0, 128)));
    dc.SelectObject(CBrush(RGB(255, 200, 0)));
    dc.Ellipse(4, 4, 44, 34);
    dc.Pie(50, 4, 90, 44, 90, 24, 70, 4);
    dc.Chord(96, 4, 156, 44, 156, 24, 96, 24);
    // The positioner's three rings: full, half and quarter size.
    dc.SelectNullBrush();
    RECT ring{4, 50, 74, 116};
    for (int i = 0; i < 3; ++i) {
        const POINT top{(ring.left + ring.right) / 2, ring.top};
        dc.Arc(ring, top, top);
        const int dx = (ring.right - ring.left) / 4, dy = (ring.bottom - ring.top) / 4;
        ring = {ring.left + dx, ring.top + dy, ring.right - dx, ring.bottom - dy};
    }
    // A check box's cross in a 2-pixel pen, a dotted line, a polygon, a 3D frame.
    dc.SelectObject(CPen(PS_SOLID, 2, RGB(200, 0, 0)));
    dc.MoveTo(82, 52);
    dc.LineTo(96, 66);
    dc.MoveTo(96, 52);
    dc.LineTo(82, 66);
    dc.SelectObject(CPen(PS_DOT, 1, RGB(0, 100, 0)));
    dc.SetBkMode(TRANSPARENT);
    dc.MoveTo(80, 74);
    dc.LineTo(156, 74);
    dc.SelectObject(CPen(PS_SOLID, 1, RGB(0, 0, 0)));
    dc.SelectObject(CBrush(RGB(120, 160, 255)));
    const POINT tri[3] = {{104, 112}, {130, 80}, {156, 112}};
    dc.Polygon(tri, 3);
    dc.Draw3dRect(RECT{80, 80, 100, 112}, RGB(255, 255, 255), RGB(64, 64, 64));
    ExpectMatchesGolden(b, "shapes.png");
}
