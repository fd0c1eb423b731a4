#include "platform/ui/Window.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/EventLoop.h"
#include "platform/ui/WindowTable.h"

using qm::ui::EventLoop;
using qm::ui::WindowNode;
using qm::ui::WindowTable;

namespace {

WindowNode* Node(HWND hwnd) { return WindowTable::Instance().Find(hwnd); }

void Unlink(std::vector<HWND>& list, HWND hwnd) {
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
}

// CW_USEDEFAULT in the left edge asks for the system's default place and size, as frame windows
// created with rectDefault do.
RECT ResolveDefaultRect(const RECT& rect, DWORD style) {
    if (rect.left != CW_USEDEFAULT) return rect;
    if (style & WS_CHILD) return RECT{};
    constexpr LONG kX = 40, kY = 40, kWidth = 640, kHeight = 480;
    return RECT{kX, kY, kX + kWidth, kY + kHeight};
}

}  // namespace

const RECT CFrameWnd::rectDefault{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

CWnd::CWnd() = default;

CWnd::~CWnd() {
    // Derived parts are already gone here, so only this class's procedure sees the messages;
    // owners that care destroy their windows before deleting them.
    if (m_hWnd) DestroyWindow();
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT_PTR idOrMenu) {
    if (m_hWnd) return FALSE;  // one object, one window
    HWND parentHwnd = parent ? parent->m_hWnd : nullptr;
    if ((style & WS_CHILD) && !IsWindow(parentHwnd)) return FALSE;
    if (parent && !parentHwnd) return FALSE;

    auto& table = WindowTable::Instance();
    HWND hwnd = table.Add(this);
    WindowNode* node = table.Find(hwnd);
    node->style = style;
    node->exStyle = exStyle;
    node->text = windowName ? windowName : "";
    node->className = className ? className : "";
    node->id = (style & WS_CHILD) ? idOrMenu : 0;
    node->rect = ResolveDefaultRect(rect, style);
    if (style & WS_CHILD) {
        node->parent = parentHwnd;
        Node(parentHwnd)->children.insert(Node(parentHwnd)->children.begin(), hwnd);
    } else if (parentHwnd) {
        // A top-level window with a "parent" is owned by it and goes when its owner goes.
        node->owner = parentHwnd;
        Node(parentHwnd)->owned.push_back(hwnd);
    }
    m_hWnd = hwnd;

    CREATESTRUCT cs;
    cs.hwndParent = parentHwnd;
    cs.hMenu = idOrMenu;
    cs.x = node->rect.left;
    cs.y = node->rect.top;
    cs.cx = node->rect.Width();
    cs.cy = node->rect.Height();
    cs.style = style;
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    if (!::SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        ::SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        ::DestroyWindow(hwnd);
        return FALSE;
    }
    return IsWindow(hwnd);
}

BOOL CWnd::DestroyWindow() { return ::DestroyWindow(m_hWnd); }

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

std::string CWnd::GetWindowText() const {
    WindowNode* node = Node(m_hWnd);
    return node ? node->text : std::string();
}

void CWnd::SetWindowText(const std::string& text) {
    ::SendMessage(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

DWORD CWnd::GetStyle() const {
    WindowNode* node = Node(m_hWnd);
    return node ? node->style : 0;
}

DWORD CWnd::GetExStyle() const {
    WindowNode* node = Node(m_hWnd);
    return node ? node->exStyle : 0;
}

int CWnd::GetDlgCtrlID() const {
    WindowNode* node = Node(m_hWnd);
    return node ? static_cast<int>(node->id) : 0;
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, msg, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, msg, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs) { return ::SetTimer(m_hWnd, id, elapseMs); }

BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

CWnd* CWnd::FromHandle(HWND hwnd) {
    WindowNode* node = Node(hwnd);
    return node ? node->wnd : nullptr;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(msg, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowNode* node = Node(m_hWnd);
    if (!node) return 0;
    switch (msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) ::SendMessage(m_hWnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_SETTEXT:
        node->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        return TRUE;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(node->text.size());
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam) return 0;
        auto* out = reinterpret_cast<char*>(lParam);
        std::size_t n = std::min<std::size_t>(node->text.size(), wParam - 1);
        std::memcpy(out, node->text.data(), n);
        out[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    default:
        return 0;
    }
}

BOOL CFrameWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                       CWnd* parent, const char* /*menuName*/) {
    return CreateEx(0, className, windowName, style, rect, parent, 0);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandle(hwnd);
    return wnd ? wnd->WindowProc(msg, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return EventLoop::Instance().Post(hwnd, msg, wParam, lParam);
}

BOOL IsWindow(HWND hwnd) { return Node(hwnd) != nullptr; }

HWND GetParent(HWND hwnd) {
    WindowNode* node = Node(hwnd);
    if (!node) return nullptr;
    return node->parent ? node->parent : node->owner;
}

BOOL DestroyWindow(HWND hwnd) {
    WindowNode* node = Node(hwnd);
    if (!node || node->destroying) return FALSE;
    node->destroying = true;
    auto& loop = EventLoop::Instance();
    loop.KillTimers(hwnd);

    ::SendMessage(hwnd, WM_DESTROY, 0, 0);
    // Owned windows and children go after their parent has seen WM_DESTROY; each handler may
    // destroy siblings, so take one at a time from the current list.
    for (;;) {
        node = Node(hwnd);
        if (!node) break;
        HWND next = nullptr;
        for (HWND h : node->owned)
            if (!Node(h)->destroying) { next = h; break; }
        if (!next)
            for (HWND h : node->children)
                if (!Node(h)->destroying) { next = h; break; }
        if (!next) break;
        ::DestroyWindow(next);
    }
    ::SendMessage(hwnd, WM_NCDESTROY, 0, 0);

    node = Node(hwnd);
    CWnd* wnd = node->wnd;
    if (WindowNode* parent = Node(node->parent)) Unlink(parent->children, hwnd);
    if (WindowNode* owner = Node(node->owner)) Unlink(owner->owned, hwnd);
    loop.KillTimers(hwnd);  // handlers of WM_DESTROY may have set new ones
    WindowTable::Instance().Remove(hwnd);
    if (loop.MainWindow() == hwnd) {
        loop.SetMainWindow(nullptr);
        loop.Quit(0);
    }
    if (wnd) {
        wnd->m_hWnd = nullptr;
        wnd->PostNcDestroy();  // may delete wnd
    }
    return TRUE;
}

void PostQuitMessage(int exitCode) { EventLoop::Instance().Quit(exitCode); }

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) {
    return EventLoop::Instance().SetTimer(hwnd, id, elapseMs);
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) { return EventLoop::Instance().KillTimer(hwnd, id); }
