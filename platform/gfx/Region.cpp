/*
 * Keeps a region as a list of rectangles that do not overlap and are never empty. Operations
 * re-cut rectangles with AppendDifference, which yields at most four bands, or with Intersection,
 * so this holds after each call. Rectangles are half-open: right and bottom lie outside, as
 * PtInRegion shows. CombineRgn builds its result in a copy, so a or b may be this region. The free
 * functions are the usual RECT helpers on single rectangles.
 */
#include "platform/gfx/Region.h"

#include <algorithm>

namespace {

// A zero or negative width or height counts as empty.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Intersection(const RECT& a, const RECT& b) {
    // For disjoint rectangles the result comes out inverted, which Empty then reports as empty.
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Appends the parts of r that lie outside cut (at most four bands).
void AppendDifference(const RECT& r, const RECT& cut, std::vector<RECT>& out) {
    RECT i = Intersection(r, cut);
    if (Empty(i)) {
        out.push_back(r);
        return;
    }
    // The top and bottom bands take r's full width and the side bands only the overlap's height,
    // so the pieces never overlap. For example, r {0,0,10,10} minus {3,3,6,6} gives {0,0,10,3},
    // {0,6,10,10}, {0,3,3,6} and {6,3,10,6}.
    if (r.top < i.top) out.push_back({r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back({r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back({r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back({i.right, i.top, r.right, i.bottom});
}

}  // namespace

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
    SetRectRgn(left, top, right, bottom);
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* rect) {
    if (!rect) return FALSE;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

void CRgn::SetRectRgn(int left, int top, int right, int bottom) {
    m_rects.clear();
    // The platform accepts the corners in either order.
    RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    if (!Empty(r)) m_rects.push_back(r);
}

void CRgn::UnionRect(const RECT& r) {
    if (Empty(r)) return;
    // The new rectangle is cut by each stored one, and only the uncovered parts are appended, so
    // stored rectangles stay as they were. The loop stops as soon as r is fully covered.
    std::vector<RECT> pieces{r}, next;
    for (const RECT& e : m_rects) {
        next.clear();
        for (const RECT& p : pieces) AppendDifference(p, e, next);
        pieces.swap(next);
        if (pieces.empty()) return;
    }
    m_rects.insert(m_rects.end(), pieces.begin(), pieces.end());
}

void CRgn::SubtractRect(const RECT& r) {
    if (Empty(r)) return;
    std::vector<RECT> out;
    // Each rectangle may split into up to four, so this is only a starting size.
    out.reserve(m_rects.size() + 4);
    for (const RECT& e : m_rects) AppendDifference(e, r, out);
    m_rects.swap(out);
}

// An empty r leaves the region empty.
void CRgn::IntersectRect(const RECT& r) {
    std::vector<RECT> out;
    for (const RECT& e : m_rects) {
        RECT i = Intersection(e, r);
        if (!Empty(i)) out.push_back(i);
    }
    m_rects.swap(out);
}

void CRgn::IntersectRgn(const CRgn& other) {
    std::vector<RECT> out;
    for (const RECT& a : m_rects)
        for (const RECT& b : other.m_rects) {
            RECT i = Intersection(a, b);
            if (!Empty(i)) out.push_back(i);
        }
    m_rects.swap(out);
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    if (!a || (mode != RGN_COPY && !b)) return RGN_ERROR;
    // The result is built in a copy, so when a or b is this region its rectangles are not changed
    // mid-operation.
    CRgn result = *a;
    switch (mode) {
    case RGN_COPY:
        break;
    case RGN_AND:
        result.IntersectRgn(*b);
        break;
    case RGN_OR:
        for (const RECT& r : b->m_rects) result.UnionRect(r);
        break;
    case RGN_DIFF:
        for (const RECT& r : b->m_rects) result.SubtractRect(r);
        break;
    case RGN_XOR: {
        // XOR is (B minus A) plus (A minus B), both taken from the original operands. The two
        // parts are disjoint, so they are simply concatenated.
        CRgn onlyB = *b;
        for (const RECT& r : a->m_rects) onlyB.SubtractRect(r);
        for (const RECT& r : b->m_rects) result.SubtractRect(r);
        result.m_rects.insert(result.m_rects.end(), onlyB.m_rects.begin(), onlyB.m_rects.end());
        break;
    }
    default:
        return RGN_ERROR;
    }
    m_rects = std::move(result.m_rects);
    // The kind goes by the rectangle count alone. Two rectangles that together form one rectangle
    // still report COMPLEXREGION.
    return Kind();
}

int CRgn::OffsetRgn(int dx, int dy) {
    for (RECT& r : m_rects) r = {SatAdd(r.left, dx), SatAdd(r.top, dy), SatAdd(r.right, dx), SatAdd(r.bottom, dy)};
    // Saturation at the edge of the coordinate range may have flattened a rectangle.
    std::erase_if(m_rects, [](const RECT& r) { return Empty(r); });
    return Kind();
}

BOOL CRgn::PtInRegion(int x, int y) const {
    for (const RECT& r : m_rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return TRUE;
    return FALSE;
}

BOOL CRgn::RectInRegion(const RECT* rect) const {
    if (!rect) return FALSE;
    for (const RECT& r : m_rects)
        if (!Empty(Intersection(r, *rect))) return TRUE;
    return FALSE;
}

int CRgn::GetRgnBox(RECT* box) const {
    RECT b{};
    if (!m_rects.empty()) {
        // The box starts from the first rectangle, not from {0,0,0,0}, so the origin is not pulled
        // in.
        b = m_rects[0];
        for (const RECT& r : m_rects) {
            b.left = std::min(b.left, r.left);
            b.top = std::min(b.top, r.top);
            b.right = std::max(b.right, r.right);
            b.bottom = std::max(b.bottom, r.bottom);
        }
    }
    // An empty region yields an all-zero box.
    if (box) *box = b;
    return Kind();
}

BOOL CRgn::EqualRgn(const CRgn* other) const {
    if (!other) return FALSE;
    CRgn x;
    // Equal when the symmetric difference is empty, however each region happens to be cut into
    // rectangles.
    x.CombineRgn(this, other, RGN_XOR);
    return x.IsEmpty();
}

BOOL IsRectEmpty(const RECT* r) { return !r || Empty(*r); }

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    RECT i = Intersection(*a, *b);
    if (Empty(i)) {
        *out = RECT{};
        return FALSE;
    }
    *out = i;
    return TRUE;
}

BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    // An empty input is ignored, so a union with an empty rectangle returns the other one
    // unchanged.
    if (Empty(*a)) *out = Empty(*b) ? RECT{} : *b;
    else if (Empty(*b)) *out = *a;
    else *out = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
    return !Empty(*out);
}

BOOL PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

BOOL OffsetRect(RECT* r, int dx, int dy) {
    if (!r) return FALSE;
    // Plain addition, with no saturation as OffsetRgn uses.
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}

BOOL InflateRect(RECT* r, int dx, int dy) {
    if (!r) return FALSE;
    // A negative dx or dy shrinks the rectangle.
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}

BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
    if (!r) return FALSE;
    *r = {left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(RECT* r) {
    if (!r) return FALSE;
    *r = RECT{};
    return TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b) { return a && b && *a == *b; }
