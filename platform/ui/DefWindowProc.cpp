// The default window procedure, and CWnd's routing of messages to its On* handlers.

#include <algorithm>
#include <cstring>

#include "platform/ui/Backend.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTable.h"

using namespace qm::ui;

namespace qm::ui {
// Painting defaults live with the paint cycle.
LRESULT DefaultEraseBackground(HWND hwnd, CDC* dc);
void DefaultNcPaint(HWND hwnd);
void DefaultPaint(HWND hwnd);
}  // namespace qm::ui

namespace {

// GET_X_LPARAM and GET_Y_LPARAM sign-extend each 16-bit half, so a low word of 0xFFF6 becomes x =
// -10 rather than 65526.
POINT PointFromLParam(LPARAM l) { return POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }

}  // namespace

// Without a node for hwnd every message answers 0. Messages not listed also answer 0, so a caller
// cannot tell "unhandled" from a real zero.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowNode* node = Node(hwnd);
    if (!node) return 0;
    switch (msg) {
    case WM_NCCREATE:
        // Answering TRUE lets window creation go on; FALSE would abort it.
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command carry extra information, so they are masked off
        // before matching.
        switch (wParam & 0xFFF0) {
        // Going through WM_CLOSE rather than destroying directly lets the window's own close
        // handling run first.
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
        }
        return 0;
    case WM_SETTEXT:
        // A null lParam stores empty text. Only top-level windows, those without a parent, copy
        // their text to the backend surface's title.
        node->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (!node->parent)
            if (Backend* backend = GetBackend()) backend->SetSurfaceTitle(hwnd, node->text);
        return TRUE;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(node->text.size());
    case WM_GETTEXT: {
        // wParam is the buffer size including the terminator, so 0 or a null buffer copies
        // nothing.
        if (wParam == 0 || !lParam) return 0;
        auto* out = reinterpret_cast<char*>(lParam);
        // Text is cut to fit: "Hello" into a 4-byte buffer copies "Hel", writes the terminator at
        // out[3] and returns 3.
        std::size_t n = std::min<std::size_t>(node->text.size(), wParam - 1);
        std::memcpy(out, node->text.data(), n);
        out[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_SETFONT:
        node->font = reinterpret_cast<const void*>(wParam);
        // The font pointer is stored as given; a nonzero low word of lParam asks for a full
        // repaint with erase.
        if (LOWORD(static_cast<DWORD_PTR>(lParam))) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(node->font);
    case WM_SETREDRAW:
        // WM_SETREDRAW FALSE sets the flag and TRUE clears it.
        node->redrawOff = !wParam;
        return 0;
    case WM_PAINT:
        DefaultPaint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return DefaultEraseBackground(hwnd, reinterpret_cast<CDC*>(wParam));
    case WM_NCPAINT:
        DefaultNcPaint(hwnd);
        return 0;
    case WM_NCHITTEST:
        // Every point counts as client area, so no frame regions are reported.
        return HTCLIENT;
    case WM_NCACTIVATE:
        return TRUE;
    case WM_ACTIVATE:
        // An activated window takes the keyboard unless focus is already inside it.
        if (LOWORD(wParam) != WA_INACTIVE) {
            HWND focus = GetFocus();
            // The IsChild test keeps a focused child from losing focus to its own top-level
            // window.
            if (focus != hwnd && !IsChild(hwnd, focus)) SetFocus(hwnd);
        }
        return 0;
    case WM_SETCURSOR: {
        // The parent may choose the cursor for its children; else the class cursor.
        HWND parent = node->parent;
        // A parent that answers nonzero has set the cursor, and the search stops there.
        if (parent && SendMessage(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        // The node is looked up again because the parent's handling may have destroyed hwnd.
        if (!(node = Node(hwnd))) return FALSE;
        if (LOWORD(static_cast<DWORD_PTR>(lParam)) == HTCLIENT) {
            SetCursor(node->cursor ? node->cursor : IDC_ARROW);
            // TRUE only when the cursor is over this window itself. A parent asked on a child's
            // behalf sets its own cursor but returns FALSE, so the child goes on and replaces it
            // with its own.
            return reinterpret_cast<HWND>(wParam) == hwnd ? TRUE : FALSE;
        }
        return FALSE;
    }
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
        // Children pass what they do not use on to their parent.
        if (node->parent) return SendMessage(node->parent, msg, wParam, lParam);
        return 0;
    case WM_RBUTTONUP: {
        // WM_CONTEXTMENU wants screen coordinates, so the client point is converted first.
        POINT screen = PointFromLParam(lParam);
        ClientToScreen(hwnd, &screen);
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                    MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
        return 0;
    }
    case WM_SYSKEYDOWN:
        // VK_F1 + 3 is F4, and lParam bit 29 is set while Alt is held. Posting defers the close
        // until this key message has been handled.
        if (wParam == VK_F1 + 3 && (lParam & (1 << 29)))  // Alt+F4 closes the top-level window
            PostMessage(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SETICON: {
        // wParam ICON_BIG (1) or ICON_SMALL (0); lParam the picture; returns the previous one.
        const void*& slot = wParam ? node->bigIcon : node->smallIcon;
        const void* old = slot;
        slot = reinterpret_cast<const void*>(lParam);
        if (!node->parent) ApplySurfaceIcon(hwnd);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam ? node->bigIcon : node->smallIcon);
    case WM_QUERYDRAGICON:
        // Dragging a minimized window uses the big icon.
        return reinterpret_cast<LRESULT>(node->bigIcon);
    case WM_GETDLGCODE:
        return 0;
    default:
        return 0;
    }
}

// Unpacks each listed message's parameters into a virtual On* call. Each base handler below calls
// Default(), except OnCommand and OnNotify, which return FALSE. Messages not listed go straight to
// the member DefWindowProc.
LRESULT CWnd::RouteMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        return OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam));
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));
    case WM_NCPAINT:
        OnNcPaint();
        return 0;
    case WM_SIZE:
        // Width and height are the unsigned low and high words of lParam.
        OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
        return 0;
    case WM_MOVE:
        // The position is signed, since a window can sit left of or above its parent's origin.
        OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        return 0;
    case WM_SHOWWINDOW:
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        return 0;
    case WM_ENABLE:
        OnEnable(static_cast<BOOL>(wParam));
        return 0;
    case WM_SETFOCUS:
        // wParam is the other window in the focus change; FromHandle may yield null when there is
        // none.
        OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    case WM_CAPTURECHANGED:
        // Unlike the focus messages, the window taking capture comes in lParam.
        OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam)));
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), PointFromLParam(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), PointFromLParam(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), PointFromLParam(lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(static_cast<UINT>(wParam), PointFromLParam(lParam));
        return 0;
    case WM_RBUTTONDOWN:
        OnRButtonDown(static_cast<UINT>(wParam), PointFromLParam(lParam));
        return 0;
    case WM_RBUTTONUP:
        OnRButtonUp(static_cast<UINT>(wParam), PointFromLParam(lParam));
        return 0;
    case WM_RBUTTONDBLCLK:
        OnRButtonDblClk(static_cast<UINT>(wParam), PointFromLParam(lParam));
        return 0;
    case WM_MOUSEWHEEL:
        // The wheel delta is the signed high word, so 0xFF88 becomes -120; the low word holds the
        // key flags.
        return OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), PointFromLParam(lParam));
    case WM_CONTEXTMENU:
        OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)), PointFromLParam(lParam));
        return 0;
    case WM_SETCURSOR:
        // The hit-test code is the low word of lParam and the mouse message that caused it the
        // high word.
        return OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(static_cast<DWORD_PTR>(lParam)),
                           HIWORD(static_cast<DWORD_PTR>(lParam)));
    case WM_KEYDOWN:
        // Key messages split lParam into repeat count (low word) and the flags word (high word).
        OnKeyDown(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
        return 0;
    case WM_KEYUP:
        OnKeyUp(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
        return 0;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
        return 0;
    case WM_SYSKEYDOWN:
        OnSysKeyDown(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
        return 0;
    case WM_SYSCHAR:
        OnSysChar(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
        return 0;
    case WM_GETDLGCODE:
        return OnGetDlgCode();
    case WM_COMMAND: {
        // The control that sent it gets the first chance (reflection), then this window.
        LRESULT result = 0;
        // lParam is the sending control's handle and is 0 for menu and accelerator commands. The
        // child != this test keeps a window that sends to itself from handling the command twice.
        if (lParam)
            if (CWnd* child = FromHandle(reinterpret_cast<HWND>(lParam)); child && child != this)
                if (child->OnChildNotify(msg, wParam, lParam, &result)) return result;
        // An OnCommand that returns TRUE ends handling with 0; otherwise the message goes to the
        // member DefWindowProc.
        if (OnCommand(wParam, lParam)) return 0;
        return DefWindowProc(msg, wParam, lParam);
    }
    case WM_NOTIFY: {
        LRESULT result = 0;
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // A null header or null hwndFrom skips reflection and goes straight to OnNotify.
        if (hdr && hdr->hwndFrom)
            if (CWnd* child = FromHandle(hdr->hwndFrom); child && child != this)
                if (child->OnChildNotify(msg, wParam, lParam, &result)) return result;
        // OnNotify writes its answer into result, which is returned only when it claims the
        // notification.
        if (OnNotify(wParam, lParam, &result)) return result;
        return DefWindowProc(msg, wParam, lParam);
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
        LRESULT result = 0;
        // lParam is 0 for a window's own standard scroll bars, and bar is then passed to the
        // handler as null.
        CWnd* bar = lParam ? FromHandle(reinterpret_cast<HWND>(lParam)) : nullptr;
        if (bar && bar != this && bar->OnChildNotify(msg, wParam, lParam, &result)) return result;
        if (msg == WM_HSCROLL)
            OnHScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), bar);
        else
            OnVScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), bar);
        return 0;
    }
    default:
        return DefWindowProc(msg, wParam, lParam);
    }
}

// Each base handler passes the current message to Default(), casting its answer where the handler
// returns a value.
int CWnd::OnCreate(CREATESTRUCT*) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnNcPaint() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnMouseMove(UINT, POINT) { Default(); }
void CWnd::OnLButtonDown(UINT, POINT) { Default(); }
void CWnd::OnLButtonUp(UINT, POINT) { Default(); }
void CWnd::OnLButtonDblClk(UINT, POINT) { Default(); }
void CWnd::OnRButtonDown(UINT, POINT) { Default(); }
void CWnd::OnRButtonUp(UINT, POINT) { Default(); }
void CWnd::OnRButtonDblClk(UINT, POINT) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, POINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnContextMenu(CWnd*, POINT) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
// Returning FALSE makes RouteMessage fall through to the member DefWindowProc for WM_COMMAND and
// WM_NOTIFY.
BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }
BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }
void CWnd::OnHScroll(UINT, UINT, CWnd*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CWnd*) { Default(); }
