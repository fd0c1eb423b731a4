/*
 * Tests of the region type: rectangles are added, subtracted and combined, and each result is
 * checked through the summed area of its rectangles, point hits, its bounding box and an offset.
 */
#include <gtest/gtest.h>

#include "platform/gfx/Region.h"

namespace {

// Sums the areas of the region's rectangles, which equals the covered area only while those
// rectangles do not overlap; widening the width to long makes the product long.
long Area(const CRgn& r) {
    long a = 0;
    for (const RECT& x : r.Rects()) a += long(x.right - x.left) * (x.bottom - x.top);
    return a;
}

}  // namespace

TEST(Region, UnionKeepsRectanglesDisjoint) {
    CRgn r(RECT{0, 0, 10, 10});
    r.UnionRect({5, 5, 15, 15});
    r.UnionRect({0, 0, 10, 10});  // already covered: nothing added
    // The squares [0,10) and [5,15) overlap in a 5x5 block, which must be counted once.
    EXPECT_EQ(Area(r), 100 + 100 - 25);
    EXPECT_TRUE(r.PtInRegion(14, 14));
    // (14,2) lies inside the bounding box but inside neither square.
    EXPECT_FALSE(r.PtInRegion(14, 2));
    RECT box;
    EXPECT_EQ(r.GetRgnBox(&box), COMPLEXREGION);
    EXPECT_EQ(box, (RECT{0, 0, 15, 15}));
}

TEST(Region, CombineModes) {
    CRgn a(RECT{0, 0, 10, 10}), b(RECT{5, 0, 15, 10}), out;
    struct Case { int mode; long area; bool at2, at7, at12; };
    // a spans x 0..10 and b spans x 5..15, both 10 tall, so x=2 is only in a, x=7 is in both and
    // x=12 is only in b; AND keeps 5x10 = 50, and COPY takes a alone.
    const Case cases[] = {
        {RGN_AND, 50, false, true, false},
        {RGN_OR, 150, true, true, true},
        {RGN_DIFF, 50, true, false, false},
        {RGN_XOR, 100, true, false, true},
        {RGN_COPY, 100, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_NE(out.CombineRgn(&a, &b, c.mode), RGN_ERROR);
        EXPECT_EQ(Area(out), c.area);
        EXPECT_EQ(bool(out.PtInRegion(2, 5)), c.at2);
        EXPECT_EQ(bool(out.PtInRegion(7, 5)), c.at7);
        EXPECT_EQ(bool(out.PtInRegion(12, 5)), c.at12);
    }
    EXPECT_EQ(out.CombineRgn(&a, nullptr, RGN_AND), RGN_ERROR);
    // A region may be combined into itself.
    EXPECT_EQ(a.CombineRgn(&a, &b, RGN_AND), SIMPLEREGION);
    EXPECT_EQ(Area(a), 50);
}

TEST(Region, SubtractAndOffset) {
    CRgn r(RECT{0, 0, 10, 10});
    r.SubtractRect({3, 3, 6, 6});
    // 100 minus the 3x3 hole.
    EXPECT_EQ(Area(r), 91);
    EXPECT_FALSE(r.PtInRegion(4, 4));
    r.OffsetRgn(100, 0);
    EXPECT_TRUE(r.PtInRegion(100, 0));
    EXPECT_FALSE(r.PtInRegion(104, 4));
    r.SubtractRect({0, 0, 1000, 1000});
    EXPECT_TRUE(r.IsEmpty());
}
