// Device contexts on the backing store for BeginPaint and the drawing defaults.

#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTable.h"

namespace qm::ui {

bool FillBackground(HWND, CDC* dc) { return dc != nullptr; }

void DrawDefaultFrame(HWND) {}

}  // namespace qm::ui

using namespace qm::ui;

CDC* CWnd::BeginPaint(PAINTSTRUCT* ps) {
    if (!ps) return nullptr;
    *ps = PAINTSTRUCT{};
    const PaintContextInfo* ctx = CurrentPaint(m_hWnd);
    if (!ctx) return nullptr;  // outside the paint cycle there is nothing to paint
    RECT clip = ctx->clipInTop;
    ps->rcPaint = RECT{clip.left - ctx->originInTop.x, clip.top - ctx->originInTop.y,
                       clip.right - ctx->originInTop.x, clip.bottom - ctx->originInTop.y};
    ps->hdc = nullptr;
    ps->fErase = TRUE;
    if (ctx->erase)
        ps->fErase = ::SendMessage(m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0) ? FALSE : TRUE;
    return ps->hdc;
}

void CWnd::EndPaint(const PAINTSTRUCT*) {}
