// The standard static control: text (left, centred, right; prefix underlining unless
// SS_NOPREFIX), icons and bitmaps (STM_SETIMAGE / STM_GETIMAGE), rectangles and frames.

#include <memory>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WindowClass.h"

namespace qm::ui {

namespace {

class StaticProc : public WindowClassProc {
public:
    // Answers the dialog manager as a static and turns clicks into STN_CLICKED and STN_DBLCLK only
    // with SS_NOTIFY. It keeps one image pointer and does all drawing itself in WM_PAINT.
    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_NCHITTEST:
            // Only statics that notify take the mouse; the others let it through.
            return (StyleOf(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
        case WM_LBUTTONDOWN:
            if (StyleOf(hwnd) & SS_NOTIFY) NotifyCommand(hwnd, STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (StyleOf(hwnd) & SS_NOTIFY) NotifyCommand(hwnd, STN_DBLCLK);
            return 0;
        // STM_SETICON carries the image in wParam and STM_SETIMAGE carries it in lParam. Either
        // way the previous pointer is returned, and the new one is only stored, neither copied nor
        // deleted here.
        case STM_SETIMAGE:
        case STM_SETICON: {
            CBitmap* old = m_image;
            m_image = reinterpret_cast<CBitmap*>(msg == STM_SETICON ? wParam : lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETIMAGE:
        case STM_GETICON:
            return reinterpret_cast<LRESULT>(m_image);
        // Both change what Paint shows, either the text itself or its colour (grey when disabled),
        // so the default handling is followed by a full repaint.
        case WM_ENABLE:
        case WM_SETTEXT: {
            LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    }

private:
    void Paint(HWND hwnd) {
        CPaintDC dc(CWnd::FromHandle(hwnd));
        DWORD style = StyleOf(hwnd);
        DWORD type = style & SS_TYPEMASK;
        RECT r = ClientOf(hwnd);
        // Rectangle and frame types fill or outline the client area and return, and icon and
        // bitmap types draw only the image. Every other type falls through to text drawing.
        switch (type) {
        case SS_BLACKRECT: dc.FillSolidRect(r, GetSysColor(COLOR_WINDOWFRAME)); return;
        case SS_GRAYRECT: dc.FillSolidRect(r, GetSysColor(COLOR_BTNSHADOW)); return;
        case SS_WHITERECT: dc.FillSolidRect(r, GetSysColor(COLOR_WINDOW)); return;
        case SS_BLACKFRAME: dc.Draw3dRect(r, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME)); return;
        case SS_ETCHEDFRAME: dc.DrawEdge(&r, EDGE_ETCHED, BF_RECT); return;
        case SS_ICON:
        case SS_BITMAP:
            if (m_image && !m_image->IsNull()) {
                CDC src(m_image);
                // With SS_CENTERIMAGE the image is centred, otherwise it is drawn at the top left;
                // a 32 by 32 image in a 100 by 40 client lands at 34, 4.
                int x = (style & SS_CENTERIMAGE) ? (r.Width() - m_image->Width()) / 2 : 0;
                int y = (style & SS_CENTERIMAGE) ? (r.Height() - m_image->Height()) / 2 : 0;
                dc.BitBlt(x, y, m_image->Width(), m_image->Height(), &src, 0, 0, SRCCOPY);
            }
            return;
        default:
            break;
        }
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        // Any type other than SS_CENTER and SS_RIGHT aligns left. SS_SIMPLE and SS_LEFTNOWORDWRAP
        // stay on one line, and the rest wrap at words.
        UINT fmt = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
        if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP)
            fmt |= DT_SINGLELINE;
        else
            fmt |= DT_WORDBREAK;
        if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
        // SS_CENTERIMAGE overrides wrapping, so the text becomes one vertically centred line.
        if (style & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
        std::string text = TextOf(hwnd);
        dc.DrawText(text, &r, fmt);
    }

    // The image shown for SS_ICON and SS_BITMAP, where null draws nothing; the control does not
    // own it.
    CBitmap* m_image = nullptr;
};

}  // namespace

void RegisterStaticClass() {
    WindowClassInfo info;
    info.name = WC_STATIC;
    info.background = 15;  // COLOR_BTNFACE
    info.makeProc = [] { return std::make_unique<StaticProc>(); };
    RegisterWindowClass(info);
}

}  // namespace qm::ui
