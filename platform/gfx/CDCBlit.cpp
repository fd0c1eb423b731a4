// Block transfers: raster operations, stretching, constant-alpha blending and transparent copy.

#include <algorithm>
#include <cstdlib>

#include "platform/gfx/CDC.h"

namespace {

// Masks the three colour bytes of a Pixel; the top byte is alpha, and every pixel written here
// sets it to 0xFF.
constexpr Pixel kRgb = 0x00FFFFFF;

// Any ternary raster operation: the operation code's byte is the truth table of
// (pattern, source, destination), bit index P*4 + S*2 + D, applied to every colour bit.
Pixel Rop3(DWORD rop, Pixel p, Pixel s, Pixel d) {
    // The truth table is bits 16 to 23 of the operation code.
    const unsigned code = (rop >> 16) & 0xFF;
    std::uint32_t r = 0;
    // Each set table bit adds its minterm: bit 6 (P=1, S=1, D=0) adds p & s & ~d, bit by bit
    // across the colour bytes.
    for (int i = 0; i < 8; ++i)
        if (code & (1u << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return 0xFF000000u | (r & kRgb);
}

bool UsesSource(DWORD rop) {
    const unsigned code = (rop >> 16) & 0xFF;
    // Mask 0x33 picks the entries with S = 0 (indices 0, 1, 4, 5); shifting by 2 lines up the S =
    // 1 entries (2, 3, 6, 7). Equal halves mean the result ignores the source.
    return ((code >> 2) & 0x33) != (code & 0x33);
}

// (a * x + b * (255 - x)) / 255, rounded, on the red-blue and green lanes at once.
inline Pixel Mix(Pixel s, Pixel d, unsigned a) {
    const unsigned na = 255 - a;
    // Each 8-bit lane product is at most 255 * 255 = 65025, and with the rounding terms it stays
    // below 65536, so red and blue never carry into each other.
    std::uint32_t rb = (s & 0xFF00FF) * a + (d & 0xFF00FF) * na + 0x800080;
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    std::uint32_t g = (s & 0x00FF00) * a + (d & 0x00FF00) * na + 0x8000;
    g = ((g + ((g >> 8) & 0x00FF00)) >> 8) & 0x00FF00;
    return 0xFF000000u | rb | g;
}

// Rounded division by 255: 65025 becomes 65153, then (65153 + 254) >> 8 = 255; 128 gives (256 + 1)
// >> 8 = 1.
inline unsigned Div255(unsigned v) {
    v += 128;
    return (v + (v >> 8)) >> 8;
}

}  // namespace

template <class Op>
bool CDC::BlitEach(int x, int y, int width, int height, const CDC* src, int xSrc, int ySrc,
                   int srcWidth, int srcHeight, bool requireInside, Op op) {
    // A missing destination or source bitmap fails; zero extents below succeed without drawing.
    if (!m_target || !src || !src->m_target || src->m_target->IsNull()) return false;
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return true;
    constexpr int kLimit = 1 << 28;  // larger extents are refused rather than overflowed
    // x and y need no check here because SatAdd and DevX clamp them.
    for (int v : {width, height, srcWidth, srcHeight, xSrc, ySrc})
        if (v < -kLimit || v > kLimit) return false;
    const CBitmap& sb = *src->m_target;
    // Mirroring happens when the signs differ: width -4 with srcWidth 4 flips; two negative
    // extents cancel.
    const bool mirrorX = (width < 0) != (srcWidth < 0), mirrorY = (height < 0) != (srcHeight < 0);
    // A negative extent runs back from the given pixel: x = 9, width = -10 covers 0..9.
    const auto span = [](int at, int extent) { return extent < 0 ? SatAdd(at, extent + 1LL) : at; };
    RECT d = DevRect({span(x, width), span(y, height), SatAdd(span(x, width), std::abs(width)),
                      SatAdd(span(y, height), std::abs(height))});
    // The source origin goes through the source context's own origins.
    const int sx0 = src->DevX(span(xSrc, srcWidth)), sy0 = src->DevY(span(ySrc, srcHeight));
    const int sw = std::abs(srcWidth), sh = std::abs(srcHeight);
    const int dw = d.right - d.left, dh = d.bottom - d.top;
    // AlphaBlend and TransparentBlt pass requireInside and fail when the source rectangle leaves
    // the bitmap. StretchBlt instead skips the out-of-range source columns and rows.
    if (requireInside && (sx0 < 0 || sy0 < 0 || sx0 + sw > sb.Width() || sy0 + sh > sb.Height())) return false;

    // Monochrome sources take the destination's text (bits 0) and background (bits 1)
    // colours; colour sources into a monochrome destination become white where they equal
    // the source's background colour.
    const bool monoToColour = sb.IsMonochrome() && !IsMono();
    const bool colourToMono = !sb.IsMonochrome() && IsMono();
    // Conversion takes its colours from the destination's text and background, but the mask key
    // from the source's background.
    const Pixel fg = PixelFromColor(m_s.textColor & kRgb), bg = PixelFromColor(m_s.bkColor & kRgb);
    const Pixel srcBk = PixelFromColor(src->m_s.bkColor & kRgb);
    auto convert = [&](Pixel s) -> Pixel {
        if (monoToColour) return (s & kRgb) ? bg : fg;
        if (colourToMono) return ((s ^ srcBk) & kRgb) == 0 ? 0xFFFFFFFFu : 0xFF000000u;
        return s;
    };

    // Source column for each visible destination column, sampled at pixel centres.
    RECT visible;
    const RECT bounds = ClipBounds();
    // The destination rectangle is cut to the clip's bounding box; with nothing visible the blit
    // still succeeds.
    if (!IntersectRect(&visible, &bounds, &d)) return true;
    std::vector<int> xmap(visible.right - visible.left);
    for (int x = visible.left; x < visible.right; ++x) {
        const long long i = x - d.left;
        // Sampling at pixel centres gives column floor((2i+1)*sw / (2*dw)). With sw = 2 and dw =
        // 4, columns 0 to 3 take source columns 0, 0, 1, 1.
        int k = static_cast<int>(((2 * i + 1) * sw) / (2LL * dw));
        if (mirrorX) k = sw - 1 - k;
        const long long sxp = static_cast<long long>(sx0) + k;
        // Source columns outside the bitmap are marked -1 and left undrawn.
        xmap[x - visible.left] = sxp >= 0 && sxp < sb.Width() ? static_cast<int>(sxp) : -1;
    }
    // With equal widths and no mirroring, the mapped columns are consecutive, so a plain offset
    // replaces the map.
    const bool direct = sw == dw && !mirrorX && !monoToColour && !colourToMono &&
                        std::all_of(xmap.begin(), xmap.end(), [](int v) { return v >= 0; });
    // The clip rectangles do not overlap, so XOR-like operations touch each pixel exactly once.
    for (const RECT& c : ClipRects()) {
        RECT i;
        if (!IntersectRect(&i, &c, &visible)) continue;
        for (int yy = i.top; yy < i.bottom; ++yy) {
            int k = static_cast<int>((static_cast<long long>(2 * (yy - d.top) + 1) * sh) / (2LL * dh));
            if (mirrorY) k = sh - 1 - k;
            const long long syp = static_cast<long long>(sy0) + k;
            // Source rows outside the bitmap are skipped.
            if (syp < 0 || syp >= sb.Height()) continue;
            const Pixel* srow = sb.Row(static_cast<int>(syp));
            Pixel* drow = m_target->Row(yy);
            if (direct) {
                // Same size, same orientation, colour to colour: a straight run.
                const Pixel* s = srow + (xmap[i.left - visible.left] - i.left);
                for (int xx = i.left; xx < i.right; ++xx) op(drow[xx], s[xx]);
                continue;
            }
            for (int xx = i.left; xx < i.right; ++xx) {
                const int sxp = xmap[xx - visible.left];
                if (sxp < 0) continue;
                op(drow[xx], convert(srow[sxp]));
            }
        }
    }
    return true;
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    if (!m_target) return FALSE;
    const int x2 = SatAdd(x, width), y2 = SatAdd(y, height);
    // Negative extents are normalised: x = 10 with width = -4 covers 6 to 9.
    const RECT d = DevRect({std::min(x, x2), std::min(y, y2), std::max(x, x2), std::max(y, y2)});
    // A null brush gives an all-zero pattern.
    const Pixel p = m_s.brush.Style() == BS_NULL ? 0 : Map(m_s.brush.Color());
    for (const RECT& c : ClipRects()) {
        RECT i;
        if (!IntersectRect(&i, &c, &d)) continue;
        for (int yy = i.top; yy < i.bottom; ++yy) {
            Pixel* row = m_target->Row(yy);
            // Other codes go through Rop3 with an all-zero source.
            if (rop == PATCOPY) std::fill(row + i.left, row + i.right, p);
            else for (int xx = i.left; xx < i.right; ++xx) row[xx] = Rop3(rop, p, 0, row[xx]);
        }
    }
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, const CDC* src, int xSrc, int ySrc, DWORD rop) {
    // Equal extents let BlitEach take its direct path when no colour conversion is needed.
    return StretchBlt(x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, const CDC* src, int xSrc, int ySrc,
                     int srcWidth, int srcHeight, DWORD rop) {
    // Operations that ignore the source go to PatBlt, so src is never looked at for them.
    if (!UsesSource(rop)) return PatBlt(x, y, width, height, rop);
    const Pixel p = m_s.brush.Style() == BS_NULL ? 0 : Map(m_s.brush.Color());
    switch (rop) {
    // Common operations get dedicated lambdas instead of the eight-step Rop3 loop per pixel.
    case SRCCOPY:
        return BlitEach(x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, false,
                        [](Pixel& d, Pixel s) { d = s | 0xFF000000u; });
    case SRCAND:
        return BlitEach(x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, false,
                        [](Pixel& d, Pixel s) { d = (d & s) | 0xFF000000u; });
    case SRCPAINT:
        return BlitEach(x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, false,
                        [](Pixel& d, Pixel s) { d = d | s | 0xFF000000u; });
    case SRCINVERT:
        return BlitEach(x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, false,
                        [](Pixel& d, Pixel s) { d = (d ^ (s & kRgb)) | 0xFF000000u; });
    default:
        return BlitEach(x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, false,
                        [rop, p](Pixel& d, Pixel s) { d = Rop3(rop, p, s, d); });
    }
}

BOOL CDC::AlphaBlend(int x, int y, int width, int height, const CDC* src, int xSrc, int ySrc,
                     int srcWidth, int srcHeight, BLENDFUNCTION blend) {
    // Only source-over with non-negative extents is accepted, so there is no mirroring here.
    if (blend.BlendOp != AC_SRC_OVER || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0) return FALSE;
    const unsigned a = blend.SourceConstantAlpha;
    if (blend.AlphaFormat & AC_SRC_ALPHA) {
        // Per-pixel alpha over premultiplied source colours, scaled by the constant alpha.
        return BlitEach(x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, true, [a](Pixel& d, Pixel s) {
            // The source is premultiplied, so the constant alpha scales both its alpha and its
            // channels. With a = 255, alpha 128, channel 100 over 200, the result is 100 + 100 =
            // 200. min() caps channels that exceed their alpha.
            const unsigned sa = Div255((s >> 24) * a);
            const unsigned na = 255 - sa;
            unsigned out = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const unsigned sc = Div255(((s >> shift) & 0xFF) * a), dc = (d >> shift) & 0xFF;
                out |= std::min(255u, sc + Div255(dc * na)) << shift;
            }
            d = out;
        });
    }
    if (a == 255)
        return BlitEach(x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, true,
                        [](Pixel& d, Pixel s) { d = s | 0xFF000000u; });
    // A zero alpha still goes through BlitEach, so an out-of-range source rectangle fails in the
    // same way.
    if (a == 0) return BlitEach(x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, true, [](Pixel&, Pixel) {});
    return BlitEach(x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, true,
                    [a](Pixel& d, Pixel s) { d = Mix(s, d, a); });
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, const CDC* src, int xSrc, int ySrc,
                         int srcWidth, int srcHeight, UINT transparent) {
    if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0) return FALSE;
    // Only the colour bytes are compared, so the source alpha never affects transparency.
    const Pixel key = PixelFromColor(transparent & kRgb) & kRgb;
    return BlitEach(x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, true, [key](Pixel& d, Pixel s) {
        if ((s & kRgb) != key) d = s | 0xFF000000u;
    });
}
