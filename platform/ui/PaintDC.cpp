// Device contexts on the backing store for BeginPaint and the drawing defaults.

#include "platform/ui/PaintDC.h"

#include "platform/gfx/Region.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTable.h"

namespace qm::ui {

// Fills the client rectangle with the system color of the class background through dc, whose
// origin is the client corner; false for no window, no DC or a negative background index.
bool FillBackground(HWND hwnd, CDC* dc) {
    WindowNode* node = Node(hwnd);
    if (!node || !dc || node->background < 0) return false;
    RECT client;
    ::GetClientRect(hwnd, &client);
    dc->FillSolidRect(client, GetSysColor(node->background));
    return true;
}

// Uses a window DC, so coordinates start at the window's outer corner. A caption or dialog frame
// gets a raised edge and a one-pixel face-colored ring, and a plain border a one-pixel
// frame-colored line; the extended-style edges then nest inward because BF_ADJUST shrinks r after
// each edge.
void DrawDefaultFrame(HWND hwnd) {
    WindowNode* node = Node(hwnd);
    if (!node || BorderWidth(*node) == 0) return;
    CWindowDC dc(CWnd::FromHandle(hwnd));
    RECT r{0, 0, node->rect.Width(), node->rect.Height()};
    DWORD style = node->style, ex = node->exStyle;
    if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME)) {
        dc.DrawEdge(&r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        dc.Draw3dRect(r, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
        // Draw3dRect does not adjust r, so the ring is stepped over by hand.
        r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    } else if (style & WS_BORDER) {
        dc.Draw3dRect(r, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
        r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    if (ex & WS_EX_DLGMODALFRAME) dc.DrawEdge(&r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    if (ex & WS_EX_CLIENTEDGE) dc.DrawEdge(&r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (ex & WS_EX_STATICEDGE) dc.DrawEdge(&r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if (ex & WS_EX_WINDOWEDGE) dc.DrawEdge(&r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
}

// Prefers the large icon over the small one; with neither, or an empty bitmap, the backend's icon
// is cleared. Hidden windows are left unchanged.
void ApplySurfaceIcon(HWND top) {
    WindowNode* node = Node(top);
    Backend* backend = GetBackend();
    if (!node || !backend || !(node->style & WS_VISIBLE)) return;
    const auto* icon = static_cast<const CBitmap*>(node->bigIcon ? node->bigIcon : node->smallIcon);
    if (!icon || icon->IsNull()) {
        backend->SetSurfaceIcon(top, nullptr);
        return;
    }
    PixelView view{icon->Bits(), icon->Width(), icon->Height(), icon->Width()};
    backend->SetSurfaceIcon(top, &view);
}

}  // namespace qm::ui

using namespace qm::ui;

// rcPaint is the paint clip turned back into client coordinates. The DC is made once per paint
// context and reused by later BeginPaint calls within the same WM_PAINT; when the window has no
// store yet it stays null, and so does hdc.
CDC* CWnd::BeginPaint(PAINTSTRUCT* ps) {
    if (!ps) return nullptr;
    *ps = PAINTSTRUCT{};
    PaintContextInfo* ctx = CurrentPaint(m_hWnd);
    if (!ctx) return nullptr;  // outside the paint cycle there is nothing to paint
    RECT clip = ctx->clipInTop;
    ps->rcPaint = RECT{clip.left - ctx->originInTop.x, clip.top - ctx->originInTop.y,
                       clip.right - ctx->originInTop.x, clip.bottom - ctx->originInTop.y};
    if (!ctx->dc) {
        ctx->dc = std::make_unique<CDC>();
        if (!PrepareWindowDC(*ctx->dc, m_hWnd, true, &ctx->clipInTop)) ctx->dc.reset();
    }
    ps->hdc = ctx->dc.get();
    ps->fErase = TRUE;
    if (ctx->erase) {
        ctx->erase = false;  // once per paint, however often BeginPaint is called
        // A nonzero WM_ERASEBKGND answer means the background was erased, so fErase becomes FALSE.
        ps->fErase = ::SendMessage(m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0) ? FALSE : TRUE;
    }
    return ps->hdc;
}

void CWnd::EndPaint(const PAINTSTRUCT*) {}

// Runs BeginPaint for the erase and m_ps, then points itself at the same clipped client area;
// outside WM_PAINT it stays unprepared.
CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr) {
    if (!wnd) return;
    wnd->BeginPaint(&m_ps);
    PaintContextInfo* ctx = CurrentPaint(m_hWnd);
    if (ctx) PrepareWindowDC(*this, m_hWnd, true, &ctx->clipInTop);
}

// The window is looked up by handle because it may have been destroyed during painting.
CPaintDC::~CPaintDC() {
    if (CWnd* wnd = CWnd::FromHandle(m_hWnd)) wnd->EndPaint(&m_ps);
}

CClientDC::CClientDC(CWnd* wnd) {
    if (wnd) PrepareWindowDC(*this, wnd->GetSafeHwnd(), true);
}

// Origin at the window's outer corner and clipped to its visible part, frame included.
CWindowDC::CWindowDC(CWnd* wnd) {
    if (wnd) PrepareWindowDC(*this, wnd->GetSafeHwnd(), false);
}
