// Text through the font cache: metrics, extents, DrawText layout, prefixes and backgrounds.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/CDC.h"

namespace {

// Tests that look for kInk pixels rely on text being drawn in this colour without a SetTextColor
// call.
constexpr COLORREF kBack = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 0);

// Bounding box of every pixel that differs from the background.
RECT InkBox(const CBitmap& b, COLORREF back = kBack) {
    // Starts inverted, so a bitmap with no changed pixel returns {INT32_MAX, INT32_MAX, INT32_MIN,
    // INT32_MIN}; the measuring test reads right == INT32_MIN as nothing drawn.
    RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.GetPixel(x, y) != back) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                // Right and bottom are exclusive, hence x + 1 and y + 1.
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

// Number of pixels in row y that exactly equal c.
int CountRow(const CBitmap& b, int y, COLORREF c) {
    int n = 0;
    for (int x = 0; x < b.Width(); ++x) n += b.GetPixel(x, y) == c;
    return n;
}

}  // namespace

TEST(Text, DialogFontMapsToAnInstalledSansFont) {
    // Loading may start early on a helper thread; the first use waits for it.
    CFont::PreloadDefaultGui();
    const CFont& font = CFont::DefaultGui();
    ASSERT_FALSE(font.IsNull());
    EXPECT_NE(font.Face()->FilePath().find("Sans"), std::string::npos) << font.Face()->FilePath();
    CBitmap b(10, 10);
    CDC dc(&b);
    TEXTMETRIC tm;
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    // The cell height is ascent plus descent and must fall between 11 and 16 pixels for the dialog
    // font.
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmHeight, 11);
    EXPECT_LE(tm.tmHeight, 16);
    EXPECT_GE(tm.tmAveCharWidth, 4);
    EXPECT_LE(tm.tmAveCharWidth, 8);
}

TEST(Text, FontsAreSharedAndSizedAsAsked) {
    CFont a, b, big;
    ASSERT_TRUE(a.CreatePointFont(80, "MS Sans Serif"));
    ASSERT_TRUE(b.CreatePointFont(80, "MS Sans Serif"));
    // Equal requests share one cached face object, compared by pointer.
    EXPECT_EQ(a.Face(), b.Face());
    LOGFONT lf;
    lf.lfHeight = 30;  // cell height
    std::strcpy(lf.lfFaceName, "Arial");
    ASSERT_TRUE(big.CreateFontIndirect(&lf));
    // A positive lfHeight asks for the cell height, and both the face metrics and the returned
    // LOGFONT give 30 back.
    EXPECT_EQ(big.Face()->Metrics().tmHeight, 30);
    LOGFONT back;
    ASSERT_TRUE(big.GetLogFont(&back));
    EXPECT_EQ(back.lfHeight, 30);
}

TEST(Text, ExtentsAddUpAndUseTheCellHeight) {
    CBitmap b(10, 10);
    CDC dc(&b);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    const SIZE ab = dc.GetTextExtent("ab"), a = dc.GetTextExtent("a"), bb = dc.GetTextExtent("b");
    // The widths add up exactly, so no spacing is adjusted between the two neighbouring
    // characters.
    EXPECT_EQ(ab.cx, a.cx + bb.cx);
    EXPECT_EQ(ab.cy, tm.tmHeight);
    EXPECT_EQ(dc.GetTextExtent("").cx, 0);
    EXPECT_GT(dc.GetTextExtent("WWW").cx, dc.GetTextExtent("iii").cx);
    // Non-ASCII text measures through the same cache.
    EXPECT_GT(dc.GetTextExtent("\xC3\xA4\xC3\xB6").cx, 0);
}

TEST(Text, HorizontalAlignmentPlacesTheInk) {
    const std::string text = "Balance";
    int widths[3];
    RECT boxes[3];
    const UINT aligns[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    for (int i = 0; i < 3; ++i) {
        CBitmap b(200, 30, kBack);
        CDC dc(&b);
        RECT r{10, 5, 190, 25};
        // The box is 180 pixels wide, from x 10 to 190.
        dc.DrawText(text, &r, DT_SINGLELINE | aligns[i]);
        boxes[i] = InkBox(b);
        widths[i] = dc.GetTextExtent(text).cx;
    }
    EXPECT_GE(boxes[0].left, 10);
    EXPECT_LE(boxes[0].left, 12);
    EXPECT_LE(boxes[2].right, 190);
    EXPECT_GE(boxes[2].right, 187);
    const int centre = (boxes[1].left + boxes[1].right) / 2;
    EXPECT_NEAR(centre, 100, 2);
    // Subtracting the left-aligned ink edge cancels the glyph's side bearing: with a 60-pixel
    // extent, the centred text shifts by (180-60)/2 = 60.
    EXPECT_EQ(boxes[1].left - boxes[0].left, (180 - widths[1]) / 2);
}

TEST(Text, VerticalAlignmentNeedsSingleLine) {
    CBitmap b(100, 100, kBack);
    CDC dc(&b);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    RECT r{0, 0, 100, 100};
    // With DT_VCENTER the result is the distance from r.top to the bottom of the text; for a
    // tmHeight of 13 that is (100-13)/2 + 13 = 56.
    EXPECT_EQ(dc.DrawText("Mid", &r, DT_SINGLELINE | DT_VCENTER), (100 - tm.tmHeight) / 2 + tm.tmHeight);
    RECT ink = InkBox(b);
    EXPECT_GT(ink.top, (100 - tm.tmHeight) / 2 - 1);
    EXPECT_LT(ink.bottom, (100 + tm.tmHeight) / 2 + 1);
    b.Fill(kBack);
    dc.DrawText("Low", &r, DT_SINGLELINE | DT_BOTTOM);
    EXPECT_GT(InkBox(b).top, 100 - tm.tmHeight - 1);
    b.Fill(kBack);
    dc.DrawText("Top", &r, DT_VCENTER);  // without DT_SINGLELINE: stays at the top
    EXPECT_LT(InkBox(b).bottom, tm.tmHeight + 1);
}

TEST(Text, CalcRectMeasuresWithoutDrawing) {
    CBitmap b(200, 200, kBack);
    CDC dc(&b);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    RECT r{5, 5, 500, 5};
    // DT_CALCRECT returns the height and resizes r to the text's extent without touching the
    // bitmap; r starts 495 wide and zero high.
    EXPECT_EQ(dc.DrawText("Speaker", &r, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
    EXPECT_EQ(r.right - r.left, dc.GetTextExtent("Speaker").cx);
    EXPECT_EQ(r.bottom - r.top, tm.tmHeight);
    EXPECT_EQ(InkBox(b).right, INT32_MIN);  // nothing drawn
    // Word wrapping: narrow boxes grow taller, lines break at spaces and never exceed the box
    // unless a single word is wider.
    RECT w{0, 0, dc.GetTextExtent("alpha beta").cx, 0};
    // The box is exactly as wide as "alpha beta", so the four words wrap into two such lines.
    const int h = dc.DrawText("alpha beta alpha beta", &w, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(h, 2 * tm.tmHeight);
    EXPECT_EQ(w.bottom, 2 * tm.tmHeight);
    EXPECT_LE(w.right, dc.GetTextExtent("alpha beta").cx);
    RECT narrow{0, 0, 3, 0};
    // A single word cannot break, so it takes one line and the box widens to the word's full
    // extent.
    EXPECT_EQ(dc.DrawText("unbreakable", &narrow, DT_WORDBREAK | DT_CALCRECT), tm.tmHeight);
    EXPECT_EQ(narrow.right, dc.GetTextExtent("unbreakable").cx);
    RECT lines{0, 0, 200, 0};
    // Both \n and \r\n end a line; with DT_SINGLELINE the break characters no longer split the
    // text.
    EXPECT_EQ(dc.DrawText("one\ntwo\r\nthree", &lines, DT_CALCRECT), 3 * tm.tmHeight);
    EXPECT_EQ(dc.DrawText("one\ntwo", &lines, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
}

TEST(Text, PrefixUnderlinesOneCharacterUnlessSwitchedOff) {
    CBitmap b(120, 30, kBack);
    CDC dc(&b);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    RECT r{0, 0, 120, 30};
    RECT calc = r;
    // A single & marks the next character and is not measured, && stands for one &, and
    // DT_NOPREFIX measures the & as text.
    dc.DrawText("&Mute", &calc, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(calc.right, dc.GetTextExtent("Mute").cx);
    calc = r;
    dc.DrawText("A&&B", &calc, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(calc.right, dc.GetTextExtent("A&B").cx);
    calc = r;
    dc.DrawText("&Mute", &calc, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(calc.right, dc.GetTextExtent("&Mute").cx);

    // The underline sits below the baseline, under the marked letter only.
    const CFont& font = CFont::DefaultGui();
    // Text is drawn at r.top = 0, so the underline row is the ascent plus the face's underline
    // offset.
    const int y = tm.tmAscent + font.Face()->UnderlineOffset();
    dc.DrawText("M&ute", &r, DT_SINGLELINE);
    const int m = dc.GetTextExtent("M").cx, u = dc.GetTextExtent("u").cx;
    // The row must hold only the underline, which starts at x = width of M and spans the advance
    // of u.
    EXPECT_EQ(CountRow(b, y, kInk), u);
    EXPECT_EQ(b.GetPixel(m, y), kInk);
    EXPECT_EQ(b.GetPixel(m - 1, y), kBack);
    b.Fill(kBack);
    dc.DrawText("M&ute", &r, DT_SINGLELINE | DT_NOPREFIX);
    // With DT_NOPREFIX the & is drawn as a character and nothing is underlined.
    EXPECT_EQ(CountRow(b, y, kInk), 0);
}

TEST(Text, UnderlinedFontUnderlinesEverything) {
    CBitmap b(120, 30, kBack);
    CDC dc(&b);
    LOGFONT lf;
    CFont::DefaultGui().GetLogFont(&lf);
    lf.lfUnderline = 1;
    CFont ul;
    ASSERT_TRUE(ul.CreateFontIndirect(&lf));
    dc.SelectObject(ul);
    dc.TextOut(0, 0, "Hover");
    const int y = ul.Face()->Metrics().tmAscent + ul.Face()->UnderlineOffset();
    // The font's own underline covers the whole advance of the string.
    EXPECT_EQ(CountRow(b, y, kInk), dc.GetTextExtent("Hover").cx);
}

TEST(Text, BackgroundModeAndColours) {
    CBitmap b(100, 20, RGB(0, 0, 255));
    CDC dc(&b);
    dc.SetTextColor(RGB(255, 0, 0));
    dc.SetBkColor(RGB(0, 255, 0));
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(0, 0, "Hi");
    // TRANSPARENT leaves the pixels between glyphs untouched; (1,1) is taken to be one of them.
    EXPECT_EQ(b.GetPixel(1, 1), RGB(0, 0, 255));  // the cell corner is not painted
    bool red = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) red |= b.GetPixel(x, y) == RGB(255, 0, 0);
    EXPECT_TRUE(red);
    dc.SetBkMode(OPAQUE);
    dc.TextOut(0, 0, "Hi");
    // OPAQUE paints the whole text cell, from (0,0) to (s.cx-1, s.cy-1), in the background colour
    // and stops at x = s.cx.
    EXPECT_EQ(b.GetPixel(0, 0), RGB(0, 255, 0));
    const SIZE s = dc.GetTextExtent("Hi");
    EXPECT_EQ(b.GetPixel(s.cx - 1, s.cy - 1), RGB(0, 255, 0));
    EXPECT_EQ(b.GetPixel(s.cx, 0), RGB(0, 0, 255));
}

TEST(Text, DrawTextClipsToItsRectangleUnlessNoClip) {
    CBitmap b(100, 30, kBack);
    CDC dc(&b);
    RECT r{10, 0, 20, 30};
    dc.DrawText("Wide caption", &r, DT_SINGLELINE);
    EXPECT_GE(InkBox(b).left, 10);
    EXPECT_LE(InkBox(b).right, 20);
    dc.DrawText("Wide caption", &r, DT_SINGLELINE | DT_NOCLIP);
    // Without clipping, the caption runs past x = 40.
    EXPECT_GT(InkBox(b).right, 40);
}

TEST(Text, EndEllipsisShortensToFit) {
    CBitmap b(200, 30, kBack);
    CDC dc(&b);
    const int full = dc.GetTextExtent("Digital output settings").cx;
    RECT r{0, 0, full / 2, 30};
    // DT_NOCLIP is set, so ink ending within full/2 shows the string was shortened, and ink past
    // full/4 shows it was not dropped.
    dc.DrawText("Digital output settings", &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    EXPECT_LE(InkBox(b).right, full / 2);
    EXPECT_GT(InkBox(b).right, full / 4);
}

TEST(Text, ExtTextOutOpaqueFillsTheWholeRectangleAndClips) {
    CBitmap b(60, 30, RGB(0, 0, 255));
    CDC dc(&b);
    dc.SetBkColor(RGB(0, 255, 0));
    RECT r{5, 5, 25, 25};
    // ETO_OPAQUE fills r in the background colour and ETO_CLIPPED cuts the glyphs at r, so the
    // changed pixels form exactly r.
    dc.ExtTextOut(6, 6, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWWWWWW");
    EXPECT_EQ(b.GetPixel(5, 24), RGB(0, 255, 0));
    EXPECT_EQ(b.GetPixel(24, 5), RGB(0, 255, 0));
    EXPECT_EQ(InkBox(b, RGB(0, 0, 255)), (RECT{5, 5, 25, 25}));
}

TEST(Text, BoldFontsAreHeavierAndWider) {
    CBitmap b(200, 20, kBack);
    CDC dc(&b);
    LOGFONT lf;
    CFont::DefaultGui().GetLogFont(&lf);
    lf.lfWeight = FW_BOLD;
    CFont bold;
    ASSERT_TRUE(bold.CreateFontIndirect(&lf));
    EXPECT_NE(bold.Face(), CFont::DefaultGui().Face());
    EXPECT_EQ(bold.Face()->Metrics().tmWeight, FW_BOLD);
    // Measured with the DC's starting font, before inkCount selects any font.
    const int regular = dc.GetTextExtent("Equalizer").cx;
    auto inkCount = [&](const CFont& font) {
        b.Fill(kBack);
        dc.SelectObject(font);
        dc.TextOut(0, 0, "Equalizer");
        int n = 0;
        // Changed pixels per row: 200 minus the background count.
        for (int y = 0; y < 20; ++y) n += 200 - CountRow(b, y, kBack);
        return n;
    };
    // Bold is selected last, so the extent measured below uses it.
    const int lightInk = inkCount(CFont::DefaultGui()), heavyInk = inkCount(bold);
    EXPECT_GT(dc.GetTextExtent("Equalizer").cx, regular);
    EXPECT_GT(heavyInk, lightInk);
}
