// Device context state, clipping and the rectangle primitives.

#include "platform/gfx/CDC.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

constexpr int kHuge = 1 << 28;  // "everywhere" for clip arithmetic without a region

// Orders the corners so that callers may pass rectangles given right-to-left or bottom-to-top.
RECT Normalized(int l, int t, int r, int b) {
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

}  // namespace

// --- Objects and attributes ---------------------------------------------------------------

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    // Selecting a bitmap drops both the user clip and the system clip, so the new target starts
    // clipped only by its own bounds.
    CBitmap* old = m_target;
    m_target = bitmap;
    m_s.hasClip = false;
    m_s.clip.SetEmpty();
    m_hasSystemClip = false;
    m_systemClip.SetEmpty();
    InvalidateClip();
    return old;
}

CPen CDC::SelectObject(const CPen& pen) {
    // Pens, brushes and fonts are kept by value in the state, so SaveDC and RestoreDC carry them
    // as well.
    CPen old = m_s.pen;
    m_s.pen = pen;
    return old;
}

CBrush CDC::SelectObject(const CBrush& brush) {
    CBrush old = m_s.brush;
    m_s.brush = brush;
    return old;
}

CFont CDC::SelectObject(const CFont& font) {
    CFont old = m_s.font;
    m_s.font = font;
    return old;
}

COLORREF CDC::SetTextColor(COLORREF c) { return std::exchange(m_s.textColor, c); }
COLORREF CDC::SetBkColor(COLORREF c) { return std::exchange(m_s.bkColor, c); }
int CDC::SetBkMode(int mode) {
    // An invalid mode returns 0 and leaves the current mode unchanged.
    if (mode != OPAQUE && mode != TRANSPARENT) return 0;
    return std::exchange(m_s.bkMode, mode);
}
int CDC::SetROP2(int mode) {
    if (mode < R2_BLACK || mode > R2_WHITE) return 0;
    return std::exchange(m_s.rop2, mode);
}
UINT CDC::SetTextAlign(UINT align) { return std::exchange(m_s.textAlign, align); }

Pixel CDC::Map(COLORREF c) const {
    if (IsMono()) {
        // This uses the same 30/59/11 threshold as CBitmap, so drawing and direct pixel writes
        // agree on a monochrome target.
        const int lum = GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11;
        return PixelFromColor(lum >= 12750 ? 0xFFFFFF : 0);
    }
    // The top byte of the COLORREF is masked off before conversion.
    return PixelFromColor(c & 0xFFFFFF);
}

// --- Coordinates -------------------------------------------------------------------------

POINT CDC::SetViewportOrg(int x, int y) { return std::exchange(m_s.viewportOrg, POINT{x, y}); }
POINT CDC::OffsetViewportOrg(int dx, int dy) {
    return SetViewportOrg(m_s.viewportOrg.x + dx, m_s.viewportOrg.y + dy);
}
POINT CDC::SetWindowOrg(int x, int y) { return std::exchange(m_s.windowOrg, POINT{x, y}); }

void CDC::LPtoDP(POINT* pts, int count) const {
    for (int i = 0; pts && i < count; ++i) pts[i] = {DevX(pts[i].x), DevY(pts[i].y)};
}
void CDC::DPtoLP(POINT* pts, int count) const {
    // This inverts DevX/DevY: logical = device + windowOrg - viewportOrg. With the viewport origin
    // at (10,0) and the window origin at (0,0), device x 15 maps to logical 5.
    for (int i = 0; pts && i < count; ++i)
        pts[i] = {pts[i].x + m_s.windowOrg.x - m_s.viewportOrg.x, pts[i].y + m_s.windowOrg.y - m_s.viewportOrg.y};
}
void CDC::LPtoDP(RECT* r) const {
    if (r) *r = DevRect(*r);
}
void CDC::DPtoLP(RECT* r) const {
    if (!r) return;
    POINT p[2] = {{r->left, r->top}, {r->right, r->bottom}};
    // Both corners are converted as they stand, and the rectangle is not re-ordered afterwards.
    DPtoLP(p, 2);
    *r = {p[0].x, p[0].y, p[1].x, p[1].y};
}

// --- Clipping ----------------------------------------------------------------------------

const std::vector<RECT>& CDC::ClipRects() const {
    // The effective clip is cached. Every change to the target, the system clip or the saved state
    // calls InvalidateClip to force a rebuild.
    if (!m_clipDirty) return m_clipRects;
    m_clipDirty = false;
    m_clipRects.clear();
    // With no target or an empty one, the clip is empty, so every drawing routine that goes
    // through ClipRects draws nothing.
    if (!m_target || m_target->IsNull()) return m_clipRects;
    // The effective clip is the bitmap bounds, intersected with the system clip and then the user
    // clip, all in device coordinates.
    CRgn eff(RECT{0, 0, m_target->Width(), m_target->Height()});
    if (m_hasSystemClip) eff.IntersectRgn(m_systemClip);
    if (m_s.hasClip) eff.IntersectRgn(m_s.clip);
    m_clipRects = eff.Rects();
    return m_clipRects;
}

RECT CDC::ClipBounds() const {
    const auto& rects = ClipRects();
    // An empty RECT means nothing is drawable.
    if (rects.empty()) return RECT{};
    RECT box = rects[0];
    for (const RECT& r : rects) UnionRect(&box, &box, &r);
    return box;
}

void CDC::SetSystemClip(const CRgn* rgn) {
    m_hasSystemClip = rgn != nullptr;
    m_systemClip = rgn ? *rgn : CRgn();
    InvalidateClip();
}

int CDC::SelectClipRgn(const CRgn* rgn) { return SelectClipRgn(rgn, RGN_COPY); }

int CDC::SelectClipRgn(const CRgn* rgn, int mode) {
    if (mode == RGN_COPY) {
        m_s.hasClip = rgn != nullptr;
        m_s.clip = rgn ? *rgn : CRgn();
    } else {
        if (!rgn) return RGN_ERROR;
        // With no user clip, combining starts from a huge rectangle that stands for everywhere.
        // RGN_AND then yields just the argument, and RGN_DIFF yields everywhere minus it.
        CRgn current = m_s.hasClip ? m_s.clip : CRgn(RECT{-kHuge, -kHuge, kHuge, kHuge});
        if (m_s.clip.CombineRgn(&current, rgn, mode) == RGN_ERROR) return RGN_ERROR;
        m_s.hasClip = true;
    }
    InvalidateClip();
    RECT box;
    // Returns the region kind from GetRgnBox, or SIMPLEREGION when no user clip remains.
    return m_s.hasClip ? m_s.clip.GetRgnBox(&box) : SIMPLEREGION;
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
    // Takes logical coordinates, normalizes them and converts them to device space before
    // combining.
    CRgn r(DevRect(Normalized(left, top, right, bottom)));
    return SelectClipRgn(&r, RGN_AND);
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom) {
    CRgn r(DevRect(Normalized(left, top, right, bottom)));
    return SelectClipRgn(&r, RGN_DIFF);
}

int CDC::GetClipBox(RECT* r) const {
    CRgn eff;
    // The cached rectangles are merged back into one region to get its kind. The box is then
    // converted back to logical coordinates.
    for (const RECT& c : ClipRects()) eff.UnionRect(c);
    RECT box;
    int kind = eff.GetRgnBox(&box);
    DPtoLP(&box);
    if (r) *r = box;
    return kind;
}

BOOL CDC::PtVisible(int x, int y) const {
    const int dx = DevX(x), dy = DevY(y);
    for (const RECT& c : ClipRects())
        if (dx >= c.left && dx < c.right && dy >= c.top && dy < c.bottom) return TRUE;
    return FALSE;
}

BOOL CDC::RectVisible(const RECT* r) const {
    if (!r) return FALSE;
    RECT d = DevRect(*r), i;
    for (const RECT& c : ClipRects())
        if (IntersectRect(&i, &c, &d)) return TRUE;
    return FALSE;
}

// --- State stack -------------------------------------------------------------------------

int CDC::SaveDC() {
    m_saved.push_back(m_s);
    return static_cast<int>(m_saved.size());
}

BOOL CDC::RestoreDC(int saved) {
    // Negative levels count back from the newest save: with three saved states, -1 means 3 and -3
    // means 1.
    if (saved < 0) saved = static_cast<int>(m_saved.size()) + 1 + saved;
    if (saved < 1 || saved > static_cast<int>(m_saved.size())) return FALSE;
    m_s = m_saved[saved - 1];
    // Restoring level n discards it along with every later level, so the next SaveDC returns n
    // again.
    m_saved.resize(saved - 1);
    // The restored state may carry a different user clip.
    InvalidateClip();
    return TRUE;
}

// --- Device-space helpers ----------------------------------------------------------------

void CDC::FillDev(const RECT& dev, Pixel p) {
    for (const RECT& c : ClipRects()) {
        RECT i;
        if (!IntersectRect(&i, &c, &dev)) continue;
        for (int y = i.top; y < i.bottom; ++y) std::fill(m_target->Row(y) + i.left, m_target->Row(y) + i.right, p);
    }
}

void CDC::SpanDev(int y, int x0, int x1, Pixel p) {
    // An empty span or R2_NOP draws nothing.
    if (x1 <= x0 || m_s.rop2 == R2_NOP) return;
    for (const RECT& c : ClipRects()) {
        if (y < c.top || y >= c.bottom) continue;
        const int a = std::max(x0, static_cast<int>(c.left)), b = std::min(x1, static_cast<int>(c.right));
        if (a >= b) continue;
        Pixel* row = m_target->Row(y);
        switch (m_s.rop2) {
        case R2_COPYPEN: std::fill(row + a, row + b, p); break;
        case R2_BLACK: std::fill(row + a, row + b, Map(0)); break;
        case R2_WHITE: std::fill(row + a, row + b, Map(0xFFFFFF)); break;
        // R2_NOT and R2_XORPEN flip only the colour bits and leave the top byte as it was.
        case R2_NOT: for (int x = a; x < b; ++x) row[x] ^= 0x00FFFFFF; break;
        case R2_XORPEN: for (int x = a; x < b; ++x) row[x] ^= (p & 0x00FFFFFF); break;
        // Any other ROP2 mode draws like R2_COPYPEN.
        default: std::fill(row + a, row + b, p); break;
        }
    }
}

void CDC::PlotDev(int x, int y, Pixel p) { SpanDev(y, x, x + 1, p); }

// --- Pixels and rectangles ---------------------------------------------------------------

COLORREF CDC::SetPixel(int x, int y, COLORREF c) {
    const int dx = DevX(x), dy = DevY(y);
    // With no target, ClipRects is empty and this returns early, so m_target is non-null after
    // this point.
    if (!PtVisible(x, y)) return CLR_INVALID;
    m_target->Row(dy)[dx] = Map(c);
    // Returns the colour actually stored. On a monochrome target, light grey comes back as white.
    return ColorFromPixel(Map(c));
}

COLORREF CDC::GetPixel(int x, int y) const {
    if (!m_target) return CLR_INVALID;
    return m_target->GetPixel(DevX(x), DevY(y));
}

void CDC::FillRect(const RECT& r, const CBrush& brush) {
    if (!m_target || brush.Style() == BS_NULL) return;
    // Like the platform, FillRect takes the rectangle as given: right and bottom excluded,
    // nothing for an inverted rectangle.
    FillDev(DevRect(r), Map(brush.Color()));
}

void CDC::FillSolidRect(const RECT& r, COLORREF c) {
    // The background colour is set first, even with no target, and it stays changed afterwards.
    SetBkColor(c);
    if (!m_target) return;
    FillDev(DevRect(Normalized(r.left, r.top, r.right, r.bottom)), Map(c));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c) {
    FillSolidRect(RECT{x, y, SatAdd(x, cx), SatAdd(y, cy)}, c);
}

void CDC::FrameRect(const RECT& r, const CBrush& brush) {
    if (!m_target || brush.Style() == BS_NULL || r.right <= r.left || r.bottom <= r.top) return;
    const Pixel p = Map(brush.Color());
    // Top and bottom strips span the full width and the sides fill in between them, so each corner
    // pixel is drawn once.
    FillDev(DevRect({r.left, r.top, r.right, r.top + 1}), p);
    FillDev(DevRect({r.left, r.bottom - 1, r.right, r.bottom}), p);
    FillDev(DevRect({r.left, r.top + 1, r.left + 1, r.bottom - 1}), p);
    FillDev(DevRect({r.right - 1, r.top + 1, r.right, r.bottom - 1}), p);
}

void CDC::InvertRect(const RECT& r) {
    if (!m_target) return;
    RECT d = DevRect(r);
    for (const RECT& c : ClipRects()) {
        RECT i;
        if (!IntersectRect(&i, &c, &d)) continue;
        for (int y = i.top; y < i.bottom; ++y)
            for (int x = i.left; x < i.right; ++x) m_target->Row(y)[x] ^= 0x00FFFFFF;
    }
}

void CDC::DrawFocusRect(const RECT& r) {
    if (!m_target || r.right <= r.left || r.bottom <= r.top) return;
    const RECT d = DevRect(r);
    // Every other pixel of the outline, phased on the device grid so adjoining sides line up.
    auto flip = [&](int x, int y) {
        // Only pixels whose device x+y is even are flipped, which sets the dotted pattern's phase
        // by position.
        if (((x + y) & 1) != 0) return;
        for (const RECT& c : ClipRects())
            if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) {
                m_target->Row(y)[x] ^= 0x00FFFFFF;
                return;
            }
    };
    // The loops are clamped to the clip bounds to skip pixels that cannot show; flip still tests
    // each clip rectangle.
    const RECT clip = ClipBounds();
    for (int x = std::max(d.left, clip.left); x < std::min(d.right, clip.right); ++x) {
        flip(x, d.top);
        // A rectangle one row high flips that row once; a second flip would undo the XOR.
        if (d.bottom - 1 > d.top) flip(x, d.bottom - 1);
    }
    for (int y = std::max(d.top + 1, clip.top); y < std::min(d.bottom - 1, clip.bottom); ++y) {
        flip(d.left, y);
        if (d.right - 1 > d.left) flip(d.right - 1, y);
    }
}

void CDC::Draw3dRect(const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    Draw3dRect(r.left, r.top, SatAdd(r.right, -static_cast<long long>(r.left)), SatAdd(r.bottom, -static_cast<long long>(r.top)),
               topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
    // The same four strips as the framework: top and left one pixel short of the far corners,
    // which belong to the bottom and right sides.
    FillSolidRect(x, y, SatAdd(cx, -1), 1, topLeft);
    FillSolidRect(x, y, 1, SatAdd(cy, -1), topLeft);
    // FillSolidRect normalizes the negative extent. With x=0 and cx=10, {10,y,9,y+cy} becomes
    // {9,y,10,y+cy}, which is the last column.
    FillSolidRect(SatAdd(x, cx), y, -1, cy, bottomRight);
    FillSolidRect(x, SatAdd(y, cy), cx, -1, bottomRight);
}

BOOL CDC::DrawEdge(RECT* r, UINT edge, UINT flags) {
    if (!r) return FALSE;
    RECT box = *r;
    const COLORREF savedBk = m_s.bkColor;
    struct Ring {
        UINT raised, sunken;
        int raisedTl, raisedBr, sunkenTl, sunkenBr;
    };
    const Ring rings[2] = {
        {BDR_RAISEDOUTER, BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
        {BDR_RAISEDINNER, BDR_SUNKENINNER, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
    };
    // The outer ring is drawn first and then the inner one. Each ring shrinks the box by one pixel
    // on every side it drew.
    for (int ring = 0; ring < 2; ++ring) {
        const Ring& g = rings[ring];
        if (!(edge & (g.raised | g.sunken))) continue;
        COLORREF tl, br;
        if (flags & BF_MONO) {
            tl = br = ring == 0 ? GetSysColor(COLOR_WINDOWFRAME) : GetSysColor(COLOR_WINDOW);
        } else if (flags & BF_FLAT) {
            tl = br = ring == 0 ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_BTNFACE);
        } else if (edge & g.raised) {
            tl = GetSysColor(g.raisedTl);
            br = GetSysColor(g.raisedBr);
        } else {
            tl = GetSysColor(g.sunkenTl);
            br = GetSysColor(g.sunkenBr);
        }
        const int w = SatAdd(box.right, -static_cast<long long>(box.left)), h = SatAdd(box.bottom, -static_cast<long long>(box.top));
        // Once the box is used up, no further ring is drawn.
        if (w <= 0 || h <= 0) break;
        // As in Draw3dRect, top and left stop one short so the far corners take the bottom-right
        // colour.
        if (flags & BF_TOP) FillSolidRect(box.left, box.top, w - 1, 1, tl);
        if (flags & BF_LEFT) FillSolidRect(box.left, box.top, 1, h - 1, tl);
        if (flags & BF_RIGHT) FillSolidRect(box.right - 1, box.top, 1, h, br);
        if (flags & BF_BOTTOM) FillSolidRect(box.left, box.bottom - 1, w, 1, br);
        if (flags & BF_LEFT) ++box.left;
        if (flags & BF_TOP) ++box.top;
        if (flags & BF_RIGHT) --box.right;
        if (flags & BF_BOTTOM) --box.bottom;
    }
    // BF_MIDDLE fills whatever lies inside the rings that were drawn.
    if (flags & BF_MIDDLE) FillSolidRect(box, GetSysColor(COLOR_BTNFACE));
    m_s.bkColor = savedBk;  // unlike FillSolidRect, edges leave the context as they found it
    if (flags & BF_ADJUST) *r = box;
    return TRUE;
}

BOOL CDC::FillRgn(const CRgn* rgn, const CBrush& brush) {
    if (!rgn || !m_target) return FALSE;
    // A null brush counts as success, with nothing drawn.
    if (brush.Style() == BS_NULL) return TRUE;
    for (const RECT& r : rgn->Rects()) FillDev(DevRect(r), Map(brush.Color()));
    return TRUE;
}

BOOL CDC::FrameRgn(const CRgn* rgn, const CBrush& brush, int width, int height) {
    if (!rgn || !m_target || width < 1 || height < 1) return FALSE;
    if (brush.Style() == BS_NULL) return TRUE;
    // The frame is the region minus the region shrunk by the frame size: a pixel stays inside
    // the shrunk region only when its whole neighbourhood lies in the region.
    CRgn inner = *rgn;
    // Intersects the region with its nine shifted copies, the unshifted one included. With width
    // and height 1, a 5x5 square shrinks to its 3x3 centre, which leaves a one-pixel frame.
    for (int dy = -height; dy <= height; dy += height) {
        for (int dx = -width; dx <= width; dx += width) {
            CRgn moved = *rgn;
            moved.OffsetRgn(dx, dy);
            inner.IntersectRgn(moved);
        }
    }
    CRgn frame;
    frame.CombineRgn(rgn, &inner, RGN_DIFF);
    return FillRgn(&frame, brush);
}

int CDC::GetDeviceCaps(int index) const {
    switch (index) {
    // Reports 1 bit per pixel for a monochrome target and 32 otherwise, matching
    // CBitmap::GetBitmap.
    case BITSPIXEL: return IsMono() ? 1 : 32;
    case PLANES: return 1;
    case LOGPIXELSX:
    // The resolution is always reported as 96 dots per inch.
    case LOGPIXELSY: return 96;
    case HORZRES: return m_target ? m_target->Width() : 0;
    case VERTRES: return m_target ? m_target->Height() : 0;
    default: return 0;
    }
}
