#pragma once
// The device context: drawing state (pens, brushes, font, colours, origin, clipping) over a
// bitmap, with the drawing operations of the platform's graphics interface. All coordinates
// given to drawing calls are logical; device = logical - window origin + viewport origin.
// Clipping is the intersection of the system clip (the visible part of a window, set by the
// window system) and the clip region that drawing code selects, both in device coordinates,
// always within the bitmap.

#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/GdiTypes.h"
#include "platform/gfx/Region.h"

class CDC {
public:
    CDC() = default;
    explicit CDC(CBitmap* target) { SelectObject(target); }
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory context with nothing selected yet (the reference context is not needed here).
    BOOL CreateCompatibleDC(CDC* reference) { return TRUE; }

    // --- Objects and attributes ---------------------------------------------------------------
    // Selects the bitmap drawn on; returns the previous one. Resets the clipping.
    CBitmap* SelectObject(CBitmap* bitmap);
    CBitmap* GetBitmap() const { return m_target; }
    // Pens, brushes and fonts are selected by value; each call returns the one it replaces,
    // to be selected back when done. A null font stands for the dialog font.
    CPen SelectObject(const CPen& pen);
    CBrush SelectObject(const CBrush& brush);
    CFont SelectObject(const CFont& font);
    const CPen& GetCurrentPen() const { return m_s.pen; }
    const CBrush& GetCurrentBrush() const { return m_s.brush; }
    const CFont& GetCurrentFont() const { return m_s.font; }
    // Stock objects by role.
    CPen SelectNullPen() { return SelectObject(CPen(PS_NULL, 1, 0)); }
    CBrush SelectNullBrush() { return SelectObject(CBrush::Null()); }

    // Text and background colours, background mode (OPAQUE fills behind text and the gaps of
    // styled pens), pen mixing (R2_COPYPEN, R2_XORPEN, R2_NOT, ...) and the TextOut reference
    // point; each setter returns the previous value.
    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const { return m_s.textColor; }
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return m_s.bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_s.bkMode; }
    int SetROP2(int mode);
    int GetROP2() const { return m_s.rop2; }
    UINT SetTextAlign(UINT align);
    UINT GetTextAlign() const { return m_s.textAlign; }

    // --- Coordinates -------------------------------------------------------------------------
    // The viewport origin is where logical (0, 0) lands on the bitmap: a child window's offset
    // inside its top-level backing store. Setters return the previous origin.
    POINT SetViewportOrg(int x, int y);
    POINT SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    POINT OffsetViewportOrg(int dx, int dy);
    POINT GetViewportOrg() const { return m_s.viewportOrg; }
    POINT SetWindowOrg(int x, int y);
    POINT GetWindowOrg() const { return m_s.windowOrg; }
    // Conversions between logical and device (bitmap) coordinates.
    void LPtoDP(POINT* pts, int count = 1) const;
    void DPtoLP(POINT* pts, int count = 1) const;
    void LPtoDP(RECT* r) const;
    void DPtoLP(RECT* r) const;

    // --- Clipping ----------------------------------------------------------------------------
    // The window system's visible region, device coordinates; null removes it.
    void SetSystemClip(const CRgn* rgn);
    // The drawing code's clip region, device coordinates (copied); null removes it.
    // Selecting returns the kind of the new clip region (NULLREGION, SIMPLEREGION, ...); with a
    // mode (RGN_AND, RGN_OR, RGN_DIFF, ...) the region is combined with the current one.
    int SelectClipRgn(const CRgn* rgn);
    int SelectClipRgn(const CRgn* rgn, int mode);
    // Narrow the clip region by a rectangle in logical coordinates.
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(const RECT& r) { return IntersectClipRect(r.left, r.top, r.right, r.bottom); }
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(const RECT& r) { return ExcludeClipRect(r.left, r.top, r.right, r.bottom); }
    // The clip box in logical coordinates and the kind of the clip region.
    int GetClipBox(RECT* r) const;
    BOOL PtVisible(int x, int y) const;
    BOOL RectVisible(const RECT* r) const;

    // Device capabilities: 32 bits per pixel, one plane, 96 dots per inch, the bitmap's size.
    int GetDeviceCaps(int index) const;

    // --- State stack -------------------------------------------------------------------------
    // Saves objects, colours, modes, origins, position and clip region; returns its number.
    int SaveDC();
    // Restores the state saved by SaveDC number n, or the most recent one for -1.
    BOOL RestoreDC(int saved);

    // --- Pixels, lines, shapes ---------------------------------------------------------------
    // SetPixel answers the colour set, CLR_INVALID outside the clip; GetPixel reads any pixel
    // of the bitmap.
    COLORREF SetPixel(int x, int y, COLORREF c);
    COLORREF GetPixel(int x, int y) const;
    // Moves the current position; returns the previous one.
    POINT MoveTo(int x, int y);
    POINT MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    // A line from the current position to (x, y), end point excluded, in the current pen.
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    POINT GetCurrentPosition() const { return m_s.pos; }
    // Connected lines through the points; the current position is not used or changed.
    BOOL Polyline(const POINT* pts, int count);
    // Outline in the pen, interior in the brush (alternate filling).
    BOOL Polygon(const POINT* pts, int count);
    // Outline in the pen (inside the rectangle), interior in the brush; right and bottom
    // excluded.
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(const RECT& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
    // The ellipse inscribed in the rectangle, outlined in the pen and filled with the brush.
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(const RECT& r) { return Ellipse(r.left, r.top, r.right, r.bottom); }
    // Part of the ellipse outline counter-clockwise from the ray to start to the ray to end;
    // equal points give the full ellipse.
    BOOL Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
    BOOL Arc(const RECT& r, POINT start, POINT end) {
        return Arc(r.left, r.top, r.right, r.bottom, start.x, start.y, end.x, end.y);
    }
    // The arc closed to the centre (Pie) or by its chord (Chord), filled with the brush.
    BOOL Pie(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
    BOOL Chord(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);

    // --- Rectangles --------------------------------------------------------------------------
    // Fills the rectangle (right and bottom excluded) with the brush, ignoring the pen mix mode.
    void FillRect(const RECT& r, const CBrush& brush);
    // Fills with the colour; like the platform's version it leaves that colour as the
    // background colour of the context.
    void FillSolidRect(const RECT& r, COLORREF c);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF c);
    // A one-pixel border in the brush's colour.
    void FrameRect(const RECT& r, const CBrush& brush);
    // Inverts every colour bit inside the rectangle.
    void InvertRect(const RECT& r);
    // The dotted focus rectangle, drawn by XOR so that drawing it twice removes it.
    void DrawFocusRect(const RECT& r);
    // A one-pixel frame: top and left in topLeft, bottom and right in bottomRight.
    void Draw3dRect(const RECT& r, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    // The platform's edges in the system colours; BF_ADJUST shrinks r by the drawn border.
    BOOL DrawEdge(RECT* r, UINT edge, UINT flags);
    // Combines the brush with the destination by a raster operation (PATCOPY, PATINVERT,
    // DSTINVERT, BLACKNESS, ...).
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    // Regions are in logical coordinates here, as the platform takes them.
    BOOL FillRgn(const CRgn* rgn, const CBrush& brush);
    BOOL FrameRgn(const CRgn* rgn, const CBrush& brush, int width, int height);

    // --- Gradients and blits -----------------------------------------------------------------
    // Gouraud shading with 16-bit channels (only the high byte is used): horizontal or vertical
    // rectangles, or triangles, with the platform's semantics.
    BOOL GradientFill(const TRIVERTEX* vertices, ULONG vertexCount, const void* mesh,
                      ULONG meshCount, ULONG mode);
    // Any ternary raster operation of source, destination and brush. A monochrome source gives
    // the destination's text colour for black bits and its background colour for white ones;
    // a colour source into a monochrome bitmap gives white where it equals the source's
    // background colour, black elsewhere (how masks are made).
    BOOL BitBlt(int x, int y, int width, int height, const CDC* src, int xSrc, int ySrc, DWORD rop);
    // Nearest-pixel stretching; a negative width or height on one side mirrors.
    BOOL StretchBlt(int x, int y, int width, int height, const CDC* src, int xSrc, int ySrc,
                    int srcWidth, int srcHeight, DWORD rop);
    // Mixes the source over the destination with the constant alpha (and, with AC_SRC_ALPHA,
    // the premultiplied per-pixel alpha), stretching as needed; FALSE when the source rectangle
    // leaves the source bitmap or an extent is negative.
    BOOL AlphaBlend(int x, int y, int width, int height, const CDC* src, int xSrc, int ySrc,
                    int srcWidth, int srcHeight, BLENDFUNCTION blend);
    // Copies, stretching as needed, every pixel that is not the transparent colour.
    BOOL TransparentBlt(int x, int y, int width, int height, const CDC* src, int xSrc, int ySrc,
                        int srcWidth, int srcHeight, UINT transparent);

    // --- Text --------------------------------------------------------------------------------
    // Text is UTF-8, drawn in the selected font and text colour; in OPAQUE mode its cell is
    // filled with the background colour first.
    BOOL TextOut(int x, int y, const std::string& text);
    // TextOut with ETO_OPAQUE (fill r with the background colour first) and ETO_CLIPPED (clip
    // the text to r).
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* r, const std::string& text);
    // Returns the height of the text drawn (or measured with DT_CALCRECT, which also sets r).
    int DrawText(const std::string& text, RECT* r, UINT format);
    // Width of the text (sum of advances) and the font's cell height.
    SIZE GetTextExtent(const std::string& text) const;
    // Metrics of the selected font, tmAveCharWidth among them (the base of dialog units).
    BOOL GetTextMetrics(TEXTMETRIC* tm) const;

protected:
    friend class CImageList;  // draws its masked images straight through the clip
    struct State {
        CPen pen;
        CBrush brush;
        CFont font;
        COLORREF textColor = 0;
        COLORREF bkColor = 0xFFFFFF;
        int bkMode = OPAQUE;
        int rop2 = R2_COPYPEN;
        UINT textAlign = TA_LEFT | TA_TOP;
        POINT viewportOrg{};
        POINT windowOrg{};
        POINT pos{};
        bool hasClip = false;
        CRgn clip;
    };

    // Device-space helpers used by the drawing code.
    // Device coordinates are kept within +-2^28 so that no arithmetic on them can overflow;
    // everything that far out is clipped anyway.
    static int ClampDev(long long v) { return static_cast<int>(v < -(1 << 28) ? -(1 << 28) : v > (1 << 28) ? (1 << 28) : v); }
    int DevX(int x) const { return ClampDev(static_cast<long long>(x) - m_s.windowOrg.x + m_s.viewportOrg.x); }
    int DevY(int y) const { return ClampDev(static_cast<long long>(y) - m_s.windowOrg.y + m_s.viewportOrg.y); }
    // The box around all clip rectangles (empty when nothing is drawable).
    RECT ClipBounds() const;
    RECT DevRect(const RECT& r) const { return {DevX(r.left), DevY(r.top), DevX(r.right), DevY(r.bottom)}; }
    // The effective clip rectangles, device coordinates, non-overlapping.
    const std::vector<RECT>& ClipRects() const;
    void InvalidateClip() { m_clipDirty = true; }
    Pixel Map(COLORREF c) const;
    bool IsMono() const { return m_target && m_target->IsMonochrome(); }
    void FillDev(const RECT& dev, Pixel p);
    void SpanDev(int y, int x0, int x1, Pixel p);       // x1 exclusive, ROP2 applied
    void PlotDev(int x, int y, Pixel p);                // ROP2 applied, clipped
    void RopRectDev(const RECT& dev, Pixel p);          // ROP2 applied, clipped
    void PenLineDev(int x0, int y0, int x1, int y1, bool includeLast);
    bool ClipLongLine(int& x0, int& y0, int& x1, int& y1, bool& includeLast, std::size_t& skipped) const;
    FontFace* CurrentFace() const;
    // Draws codepoints from the pen position (device coordinates, on the baseline) within the
    // clip and, when given, within clipDev; underline marks characters to underline.
    // Returns the advance.
    int DrawGlyphs(const char32_t* text, const std::uint8_t* underline, std::size_t count, int xDev,
                   int baselineDev, const RECT* clipDev);
    int Measure(const char32_t* text, std::size_t count, int tabWidth) const;
    enum { kEllipse, kArc, kPie, kChord };
    void EllipseShape(int kind, int left, int top, int right, int bottom, int xStart, int yStart,
                      int xEnd, int yEnd);
    // Walks every destination pixel of a (possibly stretched or mirrored) blit inside the clip
    // with its source pixel, converted for monochrome/colour as the platform converts.
    template <class Op>
    bool BlitEach(int x, int y, int width, int height, const CDC* src, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, bool requireInside, Op op);

    CBitmap* m_target = nullptr;
    State m_s;
    std::vector<State> m_saved;
    bool m_hasSystemClip = false;
    CRgn m_systemClip;
    mutable bool m_clipDirty = true;
    mutable std::vector<RECT> m_clipRects;
};
