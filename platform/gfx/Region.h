#pragma once
// A region: a union of rectangles, kept as non-overlapping rectangles so that drawing through
// it touches each pixel once (which matters for XOR and blending).

#include <vector>

#include "platform/gfx/GdiTypes.h"

class CRgn {
public:
    CRgn() = default;
    explicit CRgn(const RECT& rect) { CreateRectRgnIndirect(&rect); }

    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const RECT* rect);
    void SetRectRgn(int left, int top, int right, int bottom);
    void SetEmpty() { m_rects.clear(); }

    // Combines a and b into this region (either may be this region); returns NULLREGION,
    // SIMPLEREGION or COMPLEXREGION, or RGN_ERROR for an unknown mode or missing operand.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    void UnionRect(const RECT& r);
    void SubtractRect(const RECT& r);
    void IntersectRect(const RECT& r);
    void IntersectRgn(const CRgn& other);
    int OffsetRgn(int dx, int dy);

    BOOL PtInRegion(int x, int y) const;
    BOOL RectInRegion(const RECT* rect) const;
    // Bounding box and region kind, as GetRgnBox answers.
    int GetRgnBox(RECT* box) const;
    bool IsEmpty() const { return m_rects.empty(); }
    BOOL EqualRgn(const CRgn* other) const;
    const std::vector<RECT>& Rects() const { return m_rects; }

private:
    int Kind() const { return m_rects.empty() ? NULLREGION : m_rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }
    std::vector<RECT> m_rects;
};

// Rectangle helpers of the platform (IntersectRect, UnionRect, ...), on RECT values.
BOOL IsRectEmpty(const RECT* r);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* r, POINT p);
BOOL OffsetRect(RECT* r, int dx, int dy);
BOOL InflateRect(RECT* r, int dx, int dy);
BOOL SetRect(RECT* r, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* r);
BOOL EqualRect(const RECT* a, const RECT* b);
