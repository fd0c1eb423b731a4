// Text output: TextOut, DrawText with the formats dialogs and controls use, and measuring.

#include <algorithm>

#include "platform/gfx/CDC.h"

namespace {

// DecodeUtf8 advances i past each code point. The byte count is reserved, since there are never
// more code points than bytes.
std::vector<char32_t> Decode(const std::string& s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) out.push_back(DecodeUtf8(s, i));
    return out;
}

// Computes d + (fg − d)·cov/255 per channel. Red and blue share one 32-bit word, because the
// 0xFF00FF mask leaves eight spare bits above each product. The +0x80 terms and (x + (x >> 8)) >>
// 8 round the division by 255; for example, fg 255, d 0 and cov 128 give 128.
inline Pixel Blend(Pixel d, Pixel fg, unsigned cov) {
    const unsigned inv = 255 - cov;
    std::uint32_t rb = (fg & 0xFF00FF) * cov + (d & 0xFF00FF) * inv + 0x800080;
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    std::uint32_t g = (fg & 0x00FF00) * cov + (d & 0x00FF00) * inv + 0x8000;
    g = ((g + ((g >> 8) & 0x00FF00)) >> 8) & 0x00FF00;
    return 0xFF000000u | rb | g;
}

struct Line {
    // begin and end form a half-open range of positions in the display text.
    std::size_t begin = 0, end = 0;  // into the display text
    int width = 0;
};

}  // namespace

FontFace* CDC::CurrentFace() const {
    // Falls back to the default GUI font's face; that can still be null, so every caller checks.
    if (FontFace* f = m_s.font.Face()) return f;
    return CFont::DefaultGui().Face();
}

int CDC::Measure(const char32_t* text, std::size_t count, int tabWidth) const {
    FontFace* face = CurrentFace();
    if (!face) return 0;
    int x = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Tabs snap to the next multiple of tabWidth only when tabWidth > 0; for example, x = 40
        // with a tab width of 32 becomes 64. Otherwise a tab is below 0x20 and adds nothing, like
        // other control characters.
        if (text[i] == U'\t' && tabWidth > 0) x = (x / tabWidth + 1) * tabWidth;
        else if (text[i] >= 0x20) x += face->Advance(text[i]);
    }
    return x;
}

// Draws count characters starting at device x xDev on baselineDev and returns the total advance.
// underline flags individual characters, and clipDev, when given, further limits the clip
// rectangles.
int CDC::DrawGlyphs(const char32_t* text, const std::uint8_t* underline, std::size_t count, int xDev,
                    int baselineDev, const RECT* clipDev) {
    FontFace* face = CurrentFace();
    if (!face || !m_target) return 0;
    const Pixel fg = Map(m_s.textColor);
    const bool mono = IsMono();
    std::vector<RECT> clips;
    // The clip list is built once per call: each clip rectangle, narrowed to clipDev when it is
    // given.
    for (const RECT& c : ClipRects()) {
        RECT i = c;
        if (clipDev && !IntersectRect(&i, &c, clipDev)) continue;
        clips.push_back(i);
    }
    // Paints a solid rectangle in the text colour across the clip list, for the underline and
    // strike-out bars.
    auto fill = [&](const RECT& r) {
        for (const RECT& c : clips) {
            RECT i;
            if (!IntersectRect(&i, &c, &r)) continue;
            for (int y = i.top; y < i.bottom; ++y) std::fill(m_target->Row(y) + i.left, m_target->Row(y) + i.right, fg);
        }
    };
    const int ulY = baselineDev + face->UnderlineOffset(), ulH = face->UnderlineThickness();
    int x = xDev;
    for (std::size_t n = 0; n < count; ++n) {
        // Control characters are skipped without any advance, matching Measure with no tab width.
        if (text[n] < 0x20) continue;
        const Glyph& g = face->GetGlyph(text[n]);
        const RECT gr{x + g.left, baselineDev - g.top, x + g.left + g.width, baselineDev - g.top + g.height};
        for (const RECT& c : clips) {
            RECT i;
            if (!IntersectRect(&i, &c, &gr)) continue;
            for (int y = i.top; y < i.bottom; ++y) {
                // cov is offset by gr.left, so cov[xx] is the coverage for device column xx in
                // this glyph row.
                const std::uint8_t* cov = &g.coverage[static_cast<std::size_t>(y - gr.top) * g.width - gr.left];
                Pixel* row = m_target->Row(y);
                for (int xx = i.left; xx < i.right; ++xx) {
                    const unsigned a = cov[xx];
                    if (a == 0) continue;
                    // Monochrome output thresholds at half coverage. Colour output writes fg for
                    // full coverage and blends partial coverage over the existing pixel.
                    if (mono) {
                        if (a >= 128) row[xx] = fg;
                    } else {
                        row[xx] = a == 255 ? fg : Blend(row[xx], fg, a);
                    }
                }
            }
        }
        // Per-character underlines for prefix marks are skipped when the face is underlined,
        // because the bar below then covers the whole run.
        if (underline && underline[n] && !face->Underline()) fill({x, ulY, x + g.advance, ulY + ulH});
        x += g.advance;
    }
    if (face->Underline()) fill({xDev, ulY, x, ulY + ulH});
    if (face->StrikeOut()) {
        // The strike-out bar sits a third of the ascent above the baseline and uses the underline
        // thickness.
        const int sy = baselineDev - face->Metrics().tmAscent / 3;
        fill({xDev, sy, x, sy + ulH});
    }
    return x - xDev;
}

BOOL CDC::TextOut(int x, int y, const std::string& text) { return ExtTextOut(x, y, 0, nullptr, text); }

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* r, const std::string& text) {
    if (!m_target) return FALSE;
    // An ETO_OPAQUE background is filled before the empty-text check, so it is painted even when
    // there is no text.
    if (r && (options & ETO_OPAQUE)) FillDev(DevRect(*r), Map(m_s.bkColor));
    if (text.empty()) return TRUE;
    FontFace* face = CurrentFace();
    if (!face) return FALSE;
    const auto cps = Decode(text);
    const TEXTMETRIC& tm = face->Metrics();
    const int width = Measure(cps.data(), cps.size(), 0);
    int left = DevX(x), top = DevY(y);
    // TA_CENTER and TA_BASELINE are compared as whole masks because they contain the bits of
    // TA_RIGHT and TA_BOTTOM.
    if ((m_s.textAlign & TA_CENTER) == TA_CENTER) left -= width / 2;
    else if (m_s.textAlign & TA_RIGHT) left -= width;
    if ((m_s.textAlign & TA_BASELINE) == TA_BASELINE) top -= tm.tmAscent;
    else if (m_s.textAlign & TA_BOTTOM) top -= tm.tmHeight;
    const RECT clip = r ? DevRect(*r) : RECT{};
    const RECT* clipDev = r && (options & ETO_CLIPPED) ? &clip : nullptr;
    // Opaque mode fills only the text cell, and only when ETO_OPAQUE has not already filled r.
    if (m_s.bkMode == OPAQUE && !(r && (options & ETO_OPAQUE))) {
        RECT cell{left, top, left + width, top + tm.tmHeight}, c = cell;
        if (!clipDev || IntersectRect(&c, &cell, clipDev)) FillDev(c, Map(m_s.bkColor));
    }
    // The top edge plus the ascent gives the baseline that DrawGlyphs expects.
    DrawGlyphs(cps.data(), nullptr, cps.size(), left, top + tm.tmAscent, clipDev);
    return TRUE;
}

SIZE CDC::GetTextExtent(const std::string& text) const {
    FontFace* face = CurrentFace();
    if (!face) return {};
    const auto cps = Decode(text);
    // No tab expansion is done. The height is always the font's tmHeight, even for empty text.
    return {Measure(cps.data(), cps.size(), 0), face->Metrics().tmHeight};
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const {
    FontFace* face = CurrentFace();
    if (!tm || !face) return FALSE;
    *tm = face->Metrics();
    return TRUE;
}

// Returns the height drawn in logical units, or the measured height with DT_CALCRECT. Returns 0
// when r is null or no font face is available.
int CDC::DrawText(const std::string& text, RECT* r, UINT format) {
    FontFace* face = CurrentFace();
    if (!r || !face) return 0;
    const TEXTMETRIC& tm = face->Metrics();
    const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    // With DT_EXPANDTABS, tab stops fall every eight average character widths.
    const int tabWidth = (format & DT_EXPANDTABS) ? 8 * std::max<LONG>(1, tm.tmAveCharWidth) : 0;
    const bool single = format & DT_SINGLELINE;

    // Prefix characters: "&x" underlines x, "&&" is a literal ampersand.
    std::vector<char32_t> shown;
    std::vector<std::uint8_t> marks;
    {
        const auto raw = Decode(text);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            char32_t c = raw[i];
            bool mark = false;
            // A trailing & has no following character, so it stays as a literal ampersand.
            if (!(format & DT_NOPREFIX) && c == U'&' && i + 1 < raw.size()) {
                c = raw[++i];
                // "&&" yields one unmarked ampersand. DT_HIDEPREFIX still removes the & but draws
                // no underline.
                mark = c != U'&' && !(format & DT_HIDEPREFIX);
            }
            // Carriage returns are always dropped. Line feeds are also dropped with DT_SINGLELINE,
            // so the text stays on one line.
            if (c == U'\r' || (single && c == U'\n')) continue;
            shown.push_back(c);
            marks.push_back(mark);
        }
    }

    // Lines: paragraphs split at line feeds, and wrapped at spaces with DT_WORDBREAK.
    const int boxWidth = SatAdd(r->right, -static_cast<long long>(r->left));
    std::vector<Line> lines;
    auto width = [&](std::size_t b, std::size_t e) { return Measure(shown.data() + b, e - b, tabWidth); };
    std::size_t start = 0;
    while (true) {
        std::size_t end = start;
        while (end < shown.size() && shown[end] != U'\n') ++end;
        if (!single && (format & DT_WORDBREAK)) {
            std::size_t lineBegin = start;
            while (true) {
                // Take words while they fit; a word wider than the box stays whole on its line.
                std::size_t lineEnd = lineBegin, scan = lineBegin;
                while (scan < end) {
                    std::size_t wordEnd = scan;
                    while (wordEnd < end && shown[wordEnd] == U' ') ++wordEnd;
                    while (wordEnd < end && shown[wordEnd] != U' ') ++wordEnd;
                    // A word is added only if the line still fits with it, measured with its
                    // leading spaces. The first word of a line is always taken.
                    if (lineEnd > lineBegin && width(lineBegin, wordEnd) > boxWidth) break;
                    lineEnd = scan = wordEnd;
                }
                // Trailing spaces are left out of the line and of its width.
                std::size_t trimmed = lineEnd;
                while (trimmed > lineBegin && shown[trimmed - 1] == U' ') --trimmed;
                lines.push_back({lineBegin, trimmed, width(lineBegin, trimmed)});
                lineBegin = lineEnd;
                while (lineBegin < end && shown[lineBegin] == U' ') ++lineBegin;
                // An empty or all-space paragraph still produces one empty line.
                if (lineBegin >= end) break;
            }
        } else {
            lines.push_back({start, end, width(start, end)});
        }
        // A line feed at the very end of the text adds a final empty line.
        if (end >= shown.size()) break;
        start = end + 1;
    }

    const int total = static_cast<int>(lines.size()) * lineHeight;
    int maxWidth = 0;
    for (const Line& l : lines) maxWidth = std::max(maxWidth, l.width);
    // DT_CALCRECT draws nothing; it only sets r's right and bottom edges to the text size and
    // returns the height.
    if (format & DT_CALCRECT) {
        r->right = SatAdd(r->left, maxWidth);
        r->bottom = SatAdd(r->top, total);
        return total;
    }

    int y = r->top;
    // Vertical centring and bottom alignment apply only with DT_SINGLELINE.
    if (single && (format & DT_VCENTER)) y = SatAdd(r->top, (static_cast<long long>(r->bottom) - r->top - lineHeight) / 2);
    else if (single && (format & DT_BOTTOM)) y = SatAdd(r->bottom, -lineHeight);
    // With DT_NOCLIP, glyphs may draw outside r.
    const RECT box = DevRect(*r);
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : &box;
    const char32_t dots[3] = {U'.', U'.', U'.'};
    const std::uint8_t noMarks[3] = {0, 0, 0};
    for (const Line& line : lines) {
        std::size_t end = line.end;
        int w = line.width;
        bool ellipsis = false;
        // Characters are dropped from the end until the text plus "..." fits; this can leave only
        // the dots.
        if ((format & DT_END_ELLIPSIS) && w > boxWidth) {
            const int dotsWidth = Measure(dots, 3, 0);
            while (end > line.begin && width(line.begin, end) + dotsWidth > boxWidth) --end;
            w = width(line.begin, end) + dotsWidth;
            ellipsis = true;
        }
        int x = r->left;
        if (format & DT_CENTER) x = SatAdd(r->left, (static_cast<long long>(boxWidth) - w) / 2);
        else if (format & DT_RIGHT) x = SatAdd(r->right, -static_cast<long long>(w));
        const int xd = DevX(x), yd = DevY(y);
        if (m_s.bkMode == OPAQUE) {
            // The opaque background covers only the line's own width, not the whole box.
            RECT cell{xd, yd, xd + w, yd + lineHeight}, c = cell;
            if (!clip || IntersectRect(&c, &cell, clip)) FillDev(c, Map(m_s.bkColor));
        }
        // Tabs: draw the pieces between them at their expanded positions.
        std::size_t seg = line.begin;
        int xs = xd;
        while (seg < end) {
            std::size_t segEnd = seg;
            while (segEnd < end && !(tabWidth > 0 && shown[segEnd] == U'\t')) ++segEnd;
            DrawGlyphs(shown.data() + seg, marks.data() + seg, segEnd - seg, xs, yd + tm.tmAscent, clip);
            if (segEnd >= end) break;
            // Each piece after a tab is placed by measuring from the start of the line through
            // that tab, so tab stops are counted from the line's left edge.
            xs = xd + width(line.begin, segEnd + 1);
            seg = segEnd + 1;
        }
        // The dots follow the kept text directly and carry no underline marks.
        if (ellipsis) DrawGlyphs(dots, noMarks, 3, xd + width(line.begin, end), yd + tm.tmAscent, clip);
        y = SatAdd(y, lineHeight);
    }
    return SatAdd(y, -static_cast<long long>(r->top));
}
