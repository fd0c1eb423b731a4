// Random drawing calls with extreme arguments: nothing may crash, overflow (the sanitizer
// build checks) or touch a pixel outside the window's visible region.

#include <gtest/gtest.h>

#include <random>

#include "platform/gfx/CDC.h"
#include "platform/gfx/ImageList.h"

TEST(Stress, RandomCallsStayInsideTheSystemClip) {
    // A fixed seed gives the same sequence of calls on every run, so a failing iteration can be
    // replayed.
    std::mt19937 rng(20261212);
    // Half the values fall in [-20,59] around the 40x30 bitmap. The rest are split evenly between
    // values within 2 of INT32_MIN, values within 2 of INT32_MAX, and [-1000000,999999].
    auto coord = [&]() -> int {
        switch (rng() % 6) {
        case 0: return INT32_MIN + int(rng() % 3);
        case 1: return INT32_MAX - int(rng() % 3);
        case 2: return int(rng() % 2000000) - 1000000;
        default: return int(rng() % 80) - 20;
        }
    };
    // The bitmap starts in this colour, and the final loop requires it to be unchanged outside the
    // visible rectangle.
    constexpr COLORREF kSentinel = RGB(1, 2, 3);
    CBitmap b(40, 30, kSentinel), src(7, 5, RGB(9, 9, 9)), mono;
    mono.CreateMonochrome(5, 5);
    CDC dc(&b), sdc(&src), mdc(&mono);
    const RECT visible{5, 4, 33, 25};
    CRgn system(visible);
    // Drawing must stay inside this system clip whatever the DC's own clip is; cases 1, 2 and 19
    // change only the DC's clip, and case 2 clears it.
    dc.SetSystemClip(&system);
    CImageList list;
    ASSERT_TRUE(list.Create(src, 3, 0, RGB(9, 9, 9)));
    for (int it = 0; it < 20000; ++it) {
        const int a = coord(), c = coord(), d = coord(), e = coord(), f = coord(), g = coord(), h = coord(), i = coord();
        switch (rng() % 20) {
        // The remainder keeps the sign, so the origin stays within -99..99.
        case 0: dc.SetViewportOrg(coord() % 100, coord() % 100); break;
        case 1: dc.IntersectClipRect(a, c, d, e); break;
        case 2: dc.SelectClipRgn(nullptr); break;
        case 3: dc.FillSolidRect(a, c, d, e, rng() & 0xFFFFFF); break;
        case 4: dc.MoveTo(a, c); dc.LineTo(d, e); break;
        case 5: dc.SelectObject(CPen(rng() % 7, rng() % 4, rng() & 0xFFFFFF)); dc.SetROP2(1 + rng() % 16); break;
        case 6: dc.Rectangle(a, c, d, e); break;
        case 7: dc.Ellipse(a % 5000, c % 5000, d % 5000, e % 5000); break;
        case 8: dc.Arc(a, c, d, e, f, g, h, i); break;
        case 9: dc.Pie(a % 3000, c % 3000, d % 3000, e % 3000, f, g, h, i); break;
        case 10: dc.Chord(a, c, d, e, f, g, h, i); break;
        case 11: {
            const POINT p[4] = {{a, c}, {d, e}, {f, g}, {h, i}};
            // Uses the first 2, 3 or 4 of the points.
            dc.Polygon(p, 2 + rng() % 3);
            break;
        }
        case 12: {
            TRIVERTEX v[3];
            v[0].x = a; v[0].y = c; v[1].x = d; v[1].y = e; v[2].x = f; v[2].y = g;
            v[0].Red = 0xFFFF;
            const GRADIENT_TRIANGLE t{0, 1, 2};
            const GRADIENT_RECT r{0, 1};
            if (rng() % 2) dc.GradientFill(v, 3, &t, 1, GRADIENT_FILL_TRIANGLE);
            else dc.GradientFill(v, 3, &r, 1, rng() % 2);
            break;
        }
        // A random raster-operation index in bits 16 to 23, with the low word zero.
        case 13: dc.BitBlt(a, c, d, e, &sdc, f, g, (rng() % 256) << 16); break;
        case 14: dc.StretchBlt(a, c, d, e, (rng() % 2) ? &sdc : &mdc, f % 10, g % 10, h % 10, i % 10, SRCCOPY); break;
        case 15: dc.AlphaBlend(a, c, d, e, &sdc, f % 10, g % 10, h % 10, i % 10, BLENDFUNCTION{0, 0, BYTE(rng()), BYTE(rng() % 2)}); break;
        case 16: dc.TransparentBlt(a, c, d, e, &sdc, f % 10, g % 10, h % 10, i % 10, 0); break;
        case 17: {
            RECT r{a, c, d, e};
            // rng() serves as the whole format-flag word, so arbitrary combinations of DT_ flags
            // are tried.
            dc.DrawText("Hello &World\nsecond line\ttab", &r, rng());
            // The string includes bytes above 0x7F.
            dc.TextOut(f, g, "x\xC3\xA4\xFF");
            break;
        }
        case 18: {
            RECT r{a, c, d, e};
            dc.DrawEdge(&r, rng() % 16, rng());
            dc.Draw3dRect(r, 1, 2);
            dc.DrawFocusRect(r);
            dc.InvertRect(r);
            list.Draw(&dc, rng() % 3, POINT{a % 100, c % 100}, rng() % 32);
            break;
        }
        case 19: {
            CRgn r(RECT{a, c, d, e});
            r.UnionRect(RECT{f, g, h, i});
            dc.FillRgn(&r, CBrush(1));
            dc.FrameRgn(&r, CBrush(2), 1 + rng() % 3, 1 + rng() % 3);
            // The mode ranges over 1 to 5, the RGN_AND to RGN_COPY values.
            dc.SelectClipRgn(&r, 1 + rng() % 5);
            break;
        }
        }
    }
    // Only pixels outside visible are checked; anything may be drawn inside it.
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (!PtInRect(&visible, POINT{x, y})) {
                ASSERT_EQ(b.GetPixel(x, y), kSentinel) << x << "," << y;
            }
}
