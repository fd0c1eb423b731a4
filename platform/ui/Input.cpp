// Focus, activation, mouse capture and the routing of user input to windows.

#include "platform/ui/Input.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ui/Backend.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTable.h"

namespace qm::ui {

namespace {

// Input state of the whole process, shared by the device-event router and the focus, activation
// and capture functions below. It holds raw handles, so OnWindowDestroyed must clear any of them
// that die.
struct InputState {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    // Indexed by the virtual key masked to 8 bits; mouse buttons live here too.
    BYTE keys[256] = {};  // bit 7 down, bit 0 toggled
    POINT cursor{};
    DWORD messagePos = 0;
    UINT_PTR cursorShape = 0;
    // The last button press, to tell a double click.
    HWND clickWindow = nullptr;
    UINT clickMessage = 0;
    Millis clickTime = 0;
    POINT clickPoint{};
    bool clickWasDouble = false;
};

InputState& State() {
    static InputState state;
    return state;
}

// Inclusive limit, in event-loop milliseconds, between two presses; GetDoubleClickTime reports it.
constexpr int kDoubleClickTimeMs = 500;
constexpr int kDoubleClickSlop = 2;  // pixels either way, as the platform's default

// True only when neither the window nor any ancestor has WS_DISABLED. A handle without a node ends
// the walk at once and counts as enabled.
bool EnabledChain(HWND hwnd) {
    for (WindowNode* node = Node(hwnd); node; node = Node(node->parent))
        if (node->style & WS_DISABLED) return false;
    return true;
}

// Reads only the down bit. With Shift and the left button held, the result is MK_LBUTTON |
// MK_SHIFT, 0x0005.
WPARAM KeyFlags() {
    const InputState& s = State();
    WPARAM flags = 0;
    if (s.keys[VK_LBUTTON] & 0x80) flags |= MK_LBUTTON;
    if (s.keys[VK_RBUTTON] & 0x80) flags |= MK_RBUTTON;
    if (s.keys[VK_MBUTTON] & 0x80) flags |= MK_MBUTTON;
    if (s.keys[VK_SHIFT] & 0x80) flags |= MK_SHIFT;
    if (s.keys[VK_CONTROL] & 0x80) flags |= MK_CONTROL;
    return flags;
}

LPARAM PackPoint(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

HWND KeyboardTarget() {
    InputState& s = State();
    if (s.focus) return s.focus;
    return s.active;
}

// The toggle bit flips only on an up-to-down transition, so auto-repeat leaves it alone. From 0,
// down gives 0x81, a repeat keeps 0x81, up gives 0x01, and the next down gives 0x80.
void SetKey(UINT vk, bool down) {
    BYTE& k = State().keys[vk & 0xFF];
    if (down) {
        if (!(k & 0x80)) k ^= 1;
        k |= 0x80;
    } else {
        k &= static_cast<BYTE>(~0x80);
    }
}

}  // namespace

// Drops every reference to the dead window so later events are not routed to a stale handle.
void OnWindowDestroyed(HWND hwnd) {
    InputState& s = State();
    if (s.focus == hwnd) s.focus = nullptr;
    if (s.active == hwnd) s.active = nullptr;
    if (s.capture == hwnd) s.capture = nullptr;
    if (s.clickWindow == hwnd) s.clickWindow = nullptr;
    ForgetPaintState(hwnd);
}

// Offers a posted message to PreTranslateMessage of its window and each ancestor, innermost
// first, as the framework's message pump does.
bool PreTranslate(MSG& msg) {
    for (HWND hwnd = msg.hwnd; hwnd;) {
        WindowNode* node = Node(hwnd);
        if (!node) return false;
        // Read before the filter runs, since PreTranslateMessage may destroy the window and its
        // node.
        HWND parent = node->parent;
        if (CWnd* wnd = node->wnd)
            if (wnd->PreTranslateMessage(&msg)) return true;
        hwnd = parent;
    }
    return false;
}

namespace input {

// The screen position is the top window's left and top plus point. A capture window gets every
// move, with no hit test, no enabled check and no WM_SETCURSOR.
void MouseMove(HWND top, POINT point) {
    WindowNode* node = Node(top);
    if (!node) return;
    InputState& s = State();
    s.cursor = POINT{node->rect.left + point.x, node->rect.top + point.y};
    s.messagePos = static_cast<DWORD>(PackPoint(s.cursor));
    HWND target = s.capture;
    if (!target) {
        target = ChildWindowFromPoint(top, point);
        if (!target || !EnabledChain(target)) return;
        ::SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    }
    POINT local = s.cursor;
    ::ScreenToClient(target, &local);
    ::PostMessage(target, WM_MOUSEMOVE, KeyFlags(), PackPoint(local));
}

void MouseButton(HWND top, POINT point, Button button, bool down) {
    WindowNode* node = Node(top);
    if (!node) return;
    InputState& s = State();
    s.cursor = POINT{node->rect.left + point.x, node->rect.top + point.y};
    s.messagePos = static_cast<DWORD>(PackPoint(s.cursor));
    static constexpr UINT kVk[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    static constexpr UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    int b = static_cast<int>(button);
    // Updated before routing, so the posted flags already show the new button state, and a press
    // over a disabled window still counts as held.
    SetKey(kVk[b], down);

    HWND target = s.capture;
    if (!target) {
        target = ChildWindowFromPoint(top, point);
        if (!target || !EnabledChain(target)) return;  // disabled windows take no input
        if (down)
            ::SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, kDown[b]));
    }
    // A press activates an inactive, enabled top-level window even when capture sends the message
    // elsewhere. Activation handlers may destroy the target, hence the check that follows.
    if (down && s.active != top && EnabledChain(top)) SetActiveWindow(top);
    if (!IsWindow(target)) return;

    POINT local = s.cursor;
    ::ScreenToClient(target, &local);
    // Relies on each button's down, up and double-click messages being consecutive.
    UINT msg = down ? kDown[b] : kDown[b] + 1;
    if (down) {
        Millis now = EventLoop::Instance().Now();
        WindowNode* t = Node(target);
        // Needs CS_DBLCLKS, the same window and button, at most 500 ms and 2 pixels apart. Presses
        // at t=1000 (50,50) and t=1400 (51,49) give WM_LBUTTONDBLCLK; a third press at t=1600 is a
        // plain down, because the last one was already a double.
        bool isDouble = (t->classStyle & CS_DBLCLKS) && !s.clickWasDouble && s.clickWindow == target &&
                        s.clickMessage == kDown[b] && now - s.clickTime <= kDoubleClickTimeMs &&
                        std::abs(s.cursor.x - s.clickPoint.x) <= kDoubleClickSlop &&
                        std::abs(s.cursor.y - s.clickPoint.y) <= kDoubleClickSlop;
        s.clickWindow = target;
        s.clickMessage = kDown[b];
        s.clickTime = now;
        s.clickPoint = s.cursor;
        s.clickWasDouble = isDouble;
        if (isDouble) msg = kDown[b] + 2;  // the DBLCLK message follows DOWN and UP
    }
    ::PostMessage(target, msg, KeyFlags(), PackPoint(local));
}

// Goes to the keyboard target rather than the window under the pointer, with lParam in screen
// coordinates. The delta is cut to 16 bits, so -120 travels as 0xFF88.
void MouseWheel(HWND top, POINT point, int delta) {
    WindowNode* node = Node(top);
    if (!node) return;
    InputState& s = State();
    s.cursor = POINT{node->rect.left + point.x, node->rect.top + point.y};
    s.messagePos = static_cast<DWORD>(PackPoint(s.cursor));
    HWND target = KeyboardTarget();
    if (!target || !EnabledChain(target)) return;
    ::PostMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(KeyFlags()), static_cast<WORD>(delta)),
                  PackPoint(s.cursor));
}

void Key(UINT vk, bool down) {
    InputState& s = State();
    bool wasDown = s.keys[vk & 0xFF] & 0x80;
    SetKey(vk, down);
    HWND target = KeyboardTarget();
    if (!target || !EnabledChain(TopLevelOf(target))) return;
    bool alt = s.keys[VK_MENU] & 0x80;
    bool ctrl = s.keys[VK_CONTROL] & 0x80;
    // Alt without Ctrl, the Alt key itself and F10 give the SYS messages; Ctrl+Alt gives the plain
    // ones.
    bool sys = (alt && !ctrl) || vk == VK_MENU || vk == VK_F1 + 9;  // F10 is a system key too
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1, bit 29 with Alt down, bit 30 when already down, bit 31 on release. A first
    // press of A with Alt held gives 0x20000001.
    LPARAM lParam = 1;
    if (alt) lParam |= 1 << 29;
    if (wasDown) lParam |= 1 << 30;
    if (!down) lParam |= static_cast<LPARAM>(1u << 31);
    ::PostMessage(target, msg, vk, lParam);
}

void Char(UINT ch) {
    InputState& s = State();
    HWND target = KeyboardTarget();
    if (!target || !EnabledChain(TopLevelOf(target))) return;
    bool alt = (s.keys[VK_MENU] & 0x80) && !(s.keys[VK_CONTROL] & 0x80);
    ::PostMessage(target, alt ? WM_SYSCHAR : WM_CHAR, ch, alt ? (1 | (1 << 29)) : 1);
}

// Posts a command rather than closing, so the window's handlers decide.
void CloseRequest(HWND top) { ::PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0); }

void SurfaceConfigured(HWND top, const RECT& screenRect) {
    WindowNode* node = Node(top);
    if (!node) return;
    bool sized = screenRect.Width() != node->rect.Width() || screenRect.Height() != node->rect.Height();
    bool moved = screenRect.left != node->rect.left || screenRect.top != node->rect.top;
    // Stored before any message, so handlers see the new geometry; WM_MOVE goes first.
    node->rect = screenRect;
    if (moved)
        ::SendMessage(top, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(screenRect.left), static_cast<WORD>(screenRect.top)));
    // Looked up again because a WM_MOVE handler may have destroyed the window.
    if (sized && Node(top)) {
        ::SendMessage(top, WM_SIZE, SIZE_RESTORED,
                      MAKELPARAM(static_cast<WORD>(screenRect.Width()), static_cast<WORD>(screenRect.Height())));
        InvalidateArea(top, nullptr, true, true);
    }
}

// Focus loss clears every key's down bit but keeps the toggles and does not deactivate.
void SurfaceFocus(HWND top, bool focused) {
    if (focused) {
        if (Node(top) && State().active != top) SetActiveWindow(top);
    } else {
        // Keys held when the display took the focus away will never report their release.
        for (BYTE& k : State().keys) k &= static_cast<BYTE>(~0x80);
    }
}

}  // namespace input

}  // namespace qm::ui

using namespace qm::ui;

HWND GetFocus() { return State().focus; }
HWND GetActiveWindow() { return State().active; }
HWND GetCapture() { return State().capture; }

// A null hwnd clears the focus. Focusing first activates the top-level window; if that moved the
// focus here already, nothing more is sent.
HWND SetFocus(HWND hwnd) {
    InputState& s = State();
    if (hwnd && !IsWindow(hwnd)) return nullptr;
    HWND old = s.focus;
    if (old == hwnd) return old;
    if (hwnd) {
        HWND top = TopLevelOf(hwnd);
        if (s.active != top) SetActiveWindow(top);
        if (s.focus == hwnd) return old;  // activation already put it there
        old = s.focus;
    }
    if (old) ::SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd && !IsWindow(hwnd)) return nullptr;
    s.focus = hwnd;
    if (hwnd) ::SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(IsWindow(old) ? old : nullptr), 0);
    return IsWindow(old) ? old : nullptr;
}

// A child handle is promoted to its top-level window. The new active window is stored before any
// message, so the old window's handlers already see it.
HWND SetActiveWindow(HWND hwnd) {
    InputState& s = State();
    WindowNode* node = Node(hwnd);
    if (node && node->parent) hwnd = TopLevelOf(hwnd);
    HWND old = s.active;
    if (old == hwnd) return old;
    s.active = hwnd;
    if (IsWindow(old)) {
        ::SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        ::SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
        HWND focus = s.focus;
        // Cleared unless the WM_KILLFOCUS handler moved the focus elsewhere.
        if (focus && TopLevelOf(focus) == old) {
            ::SendMessage(focus, WM_KILLFOCUS, 0, 0);
            if (s.focus == focus) s.focus = nullptr;
        }
    }
    // A handler above may have activated yet another window, which then skips these messages.
    if (IsWindow(hwnd) && s.active == hwnd) {
        auto& tops = WindowTable::Instance().TopLevels();
        tops.erase(std::remove(tops.begin(), tops.end(), hwnd), tops.end());
        tops.insert(tops.begin(), hwnd);
        ::SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
        ::SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(IsWindow(old) ? old : nullptr));
    }
    return IsWindow(old) ? old : nullptr;
}

// An invalid hwnd leaves the capture unchanged and returns null; the previous holder is told after
// the switch.
HWND SetCapture(HWND hwnd) {
    InputState& s = State();
    HWND old = s.capture;
    if (!IsWindow(hwnd)) return nullptr;
    s.capture = hwnd;
    if (old && old != hwnd && IsWindow(old))
        ::SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return IsWindow(old) ? old : nullptr;
}

BOOL ReleaseCapture() {
    InputState& s = State();
    HWND old = s.capture;
    s.capture = nullptr;
    if (old && IsWindow(old)) ::SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

// Down maps to the sign bit and the toggle to bit 0: a key byte of 0x81 gives 0x8001, a negative
// SHORT.
SHORT GetKeyState(int vk) {
    BYTE k = State().keys[vk & 0xFF];
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int vk) { return static_cast<SHORT>(GetKeyState(vk) & 0x8000); }

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    *point = State().cursor;
    return TRUE;
}

UINT GetDoubleClickTime() { return kDoubleClickTimeMs; }

DWORD GetMessagePos() { return State().messagePos; }

UINT_PTR SetCursor(UINT_PTR cursor) {
    InputState& s = State();
    UINT_PTR old = s.cursorShape;
    if (cursor != old) {
        s.cursorShape = cursor;
        if (Backend* backend = GetBackend()) backend->SetCursorShape(cursor ? cursor : IDC_ARROW);
    }
    return old;
}

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }

namespace qm::ui {
namespace {
// Null until SetBackend; SetCursor skips the backend while it is null.
Backend* g_backend = nullptr;
}
void SetBackend(Backend* backend) { g_backend = backend; }
Backend* GetBackend() { return g_backend; }
}  // namespace qm::ui
