/*
 * Cuts a strip bitmap into 4-pixel-wide images, building a mask from the key colour, then adds,
 * removes and extracts images and draws them in several styles into a context with a shifted
 * origin. Strip gives every image a key-coloured 2 x 2 centre and an opaque border, so each check
 * can look at one masked pixel and one unmasked pixel.
 */
#include <gtest/gtest.h>

#include "platform/gfx/CDC.h"
#include "platform/gfx/ImageList.h"

namespace {

constexpr COLORREF kKey = RGB(0, 0, 0);
constexpr COLORREF kBack = RGB(90, 90, 90);

// A strip of three 4 x 4 images in red, green and blue, each with a key-coloured centre.
CBitmap Strip(int images = 3) {
    const COLORREF colours[3] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200)};
    CBitmap b(4 * images + 2, 4);  // two spare columns: not a whole image, ignored
    for (int i = 0; i < images; ++i)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                b.SetPixel(4 * i + x, y, (x == 1 || x == 2) && (y == 1 || y == 2) ? kKey : colours[i % 3]);
    return b;
}

}  // namespace

TEST(ImageList, StripIsCutIntoWholeImages) {
    CImageList list;
    ASSERT_TRUE(list.Create(Strip(19), 4, 0, kKey));
    EXPECT_EQ(list.GetImageCount(), 19);
    EXPECT_EQ(list.GetImageSize(), (SIZE{4, 4}));
    // Add returns the index of the first image it appends, which is 19.
    EXPECT_EQ(list.Add(Strip(), kKey), 19);
    EXPECT_EQ(list.GetImageCount(), 22);
    ASSERT_TRUE(list.Remove(0));
    EXPECT_EQ(list.GetImageCount(), 21);
    CBitmap image, mask;
    ASSERT_TRUE(list.ExtractImage(0, image, mask));
    // Removing image 0 (red) shifts every later image down by one.
    EXPECT_EQ(image.GetPixel(0, 0), RGB(0, 200, 0));  // the green one moved to the front
    // The mask is white where the key colour was and black where the image is opaque.
    EXPECT_EQ(mask.GetPixel(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(mask.GetPixel(0, 0), RGB(0, 0, 0));
    EXPECT_FALSE(list.ExtractImage(21, image, mask));
    CImageList narrow;
    // A 3-pixel-wide bitmap is too narrow for even one 4-pixel image.
    EXPECT_FALSE(narrow.Create(CBitmap(3, 4), 4, 0, kKey));
}

TEST(ImageList, DrawStyles) {
    CImageList list;
    ASSERT_TRUE(list.Create(Strip(), 4, 0, kKey));
    struct Case {
        UINT style;
        COLORREF listBk;
        COLORREF edge, centre;
    };
    const COLORREF green = RGB(0, 200, 0), hl = GetSysColor(COLOR_HIGHLIGHT);
    // Expected ILD_BLEND50 edge colour: the channel average of the highlight colour and green (0,
    // 200, 0).
    const COLORREF half = RGB((GetRValue(hl) + 0) / 2, (GetGValue(hl) + 200) / 2, (GetBValue(hl) + 0) / 2);
    const Case cases[] = {
        {ILD_NORMAL, CLR_NONE, green, kBack},
        {ILD_TRANSPARENT, RGB(1, 2, 3), green, kBack},
        {ILD_NORMAL, RGB(1, 2, 3), green, RGB(1, 2, 3)},
        {ILD_BLEND50, CLR_NONE, half, kBack},
        {ILD_MASK, CLR_NONE, RGB(0, 0, 0), RGB(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        CBitmap b(10, 10, kBack);
        CDC dc(&b);
        // Origin (1, 1) plus point (2, 2) places the image at device 3..6. (3, 3) is its edge, (4,
        // 4) is its centre, and (2, 2) and (7, 7) lie just outside it.
        dc.SetViewportOrg(1, 1);
        list.SetBkColor(c.listBk);
        ASSERT_TRUE(list.Draw(&dc, 1, POINT{2, 2}, c.style));
        EXPECT_EQ(b.GetPixel(3, 3), c.edge);
        EXPECT_EQ(b.GetPixel(4, 4), c.centre);
        EXPECT_EQ(b.GetPixel(2, 2), kBack);
        EXPECT_EQ(b.GetPixel(7, 7), kBack);
    }
    CBitmap b(4, 4, kBack);
    CDC dc(&b);
    // Index 3 is past the three images.
    EXPECT_FALSE(list.Draw(&dc, 3, POINT{0, 0}, ILD_NORMAL));
}
