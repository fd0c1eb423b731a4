/*
 * Implements the window objects and handle functions on top of WindowTable, whose nodes hold each
 * window's style, text, class procedure, tree links and attached CWnd. CreateEx fills a node,
 * links it under its parent or owner, then sends WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE in
 * that order before showing the window. Every handle function looks the handle up through Node(),
 * so a stale or null handle gives null, 0 or FALSE instead of failing. A node's object is either
 * the CWnd that created or subclassed it, or a wrapper that FromHandle makes on demand and the
 * core deletes. DestroyWindow tears down depth first: WM_DESTROY, then owned windows and children,
 * then WM_NCDESTROY, unlinking and PostNcDestroy.
 */
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/Backend.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/WindowTestHooks.h"

using qm::ui::EventLoop;
using qm::ui::Node;
using qm::ui::WindowNode;
using qm::ui::WindowTable;

namespace {

// Removes every copy of hwnd; a handle not in the list leaves it unchanged.
void Unlink(std::vector<HWND>& list, HWND hwnd) {
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
}

// CW_USEDEFAULT in the left edge asks for the system's default place and size, as frame windows
// created with rectDefault do.
RECT ResolveDefaultRect(const RECT& rect, DWORD style) {
    if (rect.left != CW_USEDEFAULT) return rect;
    // Example: a top-level window asking for the default gets {40, 40, 680, 520}; a child gets an
    // empty rect at (0, 0).
    if (style & WS_CHILD) return RECT{};
    constexpr LONG kX = 40, kY = 40, kWidth = 640, kHeight = 480;
    return RECT{kX, kY, kX + kWidth, kY + kHeight};
}

// Built on first use and empty until set, so every creation is allowed by default.
qm::ui::WindowCreationHook& CreationHook() {
    static qm::ui::WindowCreationHook hook;
    return hook;
}

}  // namespace

// Passing an empty hook switches the check off again.
void qm::ui::SetWindowCreationHook(WindowCreationHook hook) { CreationHook() = std::move(hook); }

// The window core's access to CWnd internals.
class WindowCore {
public:
    // Clears the handle without destroying the window, so a later ~CWnd does not destroy it a
    // second time.
    static void Detach(CWnd* wnd) { wnd->m_hWnd = nullptr; }
    static void Attach(CWnd* wnd, HWND hwnd) { wnd->m_hWnd = hwnd; }
    static bool IsWrapper(const CWnd* wnd) { return wnd->m_wrapper; }
    // The mark lets SubclassWindow replace the wrapper and lets DestroyWindow delete it rather
    // than call PostNcDestroy.
    static CWnd* MakeWrapper(HWND hwnd) {
        auto* wnd = new CWnd;
        wnd->m_wrapper = true;
        wnd->m_hWnd = hwnd;
        return wnd;
    }
    static void DeleteWrapper(CWnd* wnd) {
        wnd->m_hWnd = nullptr;  // a wrapper never destroys the window it stands for
        delete wnd;
    }
};

// CW_USEDEFAULT in the left edge makes ResolveDefaultRect choose the default place and size.
const RECT CFrameWnd::rectDefault{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

CWnd::CWnd() = default;

CWnd::~CWnd() {
    // Derived parts are already gone here, so only this class's procedure sees the messages;
    // owners that care destroy their windows before deleting them.
    if (m_hWnd && !m_wrapper) DestroyWindow();
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT_PTR idOrMenu) {
    if (m_hWnd) return FALSE;  // one object, one window
    // The hook can refuse before any node exists, so a refused creation leaves nothing behind.
    if (CreationHook() && !CreationHook()(windowName, style)) return FALSE;
    HWND parentHwnd = parent ? parent->m_hWnd : nullptr;
    if ((style & WS_CHILD) && !IsWindow(parentHwnd)) return FALSE;
    // A parent object without a window fails here, not as an unowned top-level window.
    if (parent && !parentHwnd) return FALSE;

    auto& table = WindowTable::Instance();
    // The handle is valid from here on, so every failure below has to destroy it.
    HWND hwnd = table.Add(this);
    WindowNode* node = table.Find(hwnd);
    node->style = style;
    node->exStyle = exStyle;
    node->text = windowName ? windowName : "";
    node->className = className ? className : "";
    // A registered class overrides the given name and supplies the procedure DefWindowProc
    // forwards to.
    if (const WindowClassInfo* cls = className ? qm::ui::FindWindowClass(className) : nullptr) {
        node->className = cls->name;
        node->classStyle = cls->style;
        node->cursor = cls->cursor;
        node->background = cls->background;
        if (cls->makeProc) node->classProc = cls->makeProc();
    }
    // Only children keep idOrMenu as a control id; a top-level window gets 0.
    node->id = (style & WS_CHILD) ? idOrMenu : 0;
    node->rect = ResolveDefaultRect(rect, style);
    if (style & WS_CHILD) {
        node->parent = parentHwnd;
        // New children go to the bottom of the z-order, after their older siblings, so a
        // template's controls stack in the order they are listed.
        Node(parentHwnd)->children.push_back(hwnd);
    } else {
        // A top-level window with a "parent" is owned by it and goes when its owner goes.
        node->owner = parentHwnd;
        if (parentHwnd) Node(parentHwnd)->owned.push_back(hwnd);
        // New top-level windows go to the front of the top-level list.
        table.TopLevels().insert(table.TopLevels().begin(), hwnd);
        node->style &= ~WS_VISIBLE;  // shown below, once it exists, so the backend sees it
    }
    // Set before the first message so handlers can already call member functions.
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
    // WM_NCCREATE returning 0 or WM_CREATE returning -1 cancels creation; DestroyWindow still
    // sends WM_DESTROY and WM_NCDESTROY and calls PostNcDestroy.
    if (!::SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        ::SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        ::DestroyWindow(hwnd);
        return FALSE;
    }
    // A create handler may have destroyed the window itself.
    if (!IsWindow(hwnd)) return FALSE;
    // Example: a client rect of {0, 0, 200, 100} is sent as MAKELPARAM(200, 100).
    RECT client;
    ::GetClientRect(hwnd, &client);
    ::SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    ::SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(cs.x, cs.y));
    if (!IsWindow(hwnd)) return FALSE;
    // Top-level windows had WS_VISIBLE cleared above, so ShowWindow makes them appear; a visible
    // child only needs its area repainted.
    if (!(style & WS_CHILD) && (style & WS_VISIBLE))
        ::ShowWindow(hwnd, SW_SHOW);
    else if (style & WS_VISIBLE)
        qm::ui::InvalidateArea(hwnd, nullptr, true, true);
    // FALSE when a WM_SIZE, WM_MOVE or show handler destroyed the window.
    return IsWindow(hwnd);
}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id) {
    // Always a child, so a null or windowless parent fails the WS_CHILD check in CreateEx.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::DestroyWindow() { return ::DestroyWindow(m_hWnd); }

BOOL CWnd::SubclassWindow(HWND hwnd) {
    WindowNode* node = Node(hwnd);
    if (!node || m_hWnd) return FALSE;
    // Only a wrapper gives way; a window already attached to a real object stays with it.
    if (node->wnd && !WindowCore::IsWrapper(node->wnd)) return FALSE;
    // The old wrapper is deleted, so CWnd pointers FromHandle returned earlier for this handle
    // must not be used afterwards.
    if (node->wnd) WindowCore::DeleteWrapper(node->wnd);
    node->wnd = this;
    m_hWnd = hwnd;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    return parent ? SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id))) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    HWND hwnd = m_hWnd;
    WindowNode* node = Node(hwnd);
    // Only the attached object can let go; afterwards FromHandle makes a new wrapper.
    if (!node || node->wnd != this) return nullptr;
    node->wnd = nullptr;
    m_hWnd = nullptr;
    return hwnd;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    WindowNode* node = Node(hwnd);
    if (!node) return nullptr;
    // The wrapper is cached in the node, so repeated calls return the same pointer until the
    // window is destroyed or subclassed.
    if (!node->wnd) node->wnd = WindowCore::MakeWrapper(hwnd);
    return node->wnd;
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
CWnd* CWnd::GetTopLevelParent() const { return FromHandle(qm::ui::TopLevelOf(m_hWnd)); }
CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
CWnd* CWnd::GetWindow(UINT cmd) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
BOOL CWnd::IsChild(const CWnd* wnd) const { return wnd && ::IsChild(m_hWnd, wnd->m_hWnd); }

std::string CWnd::GetWindowText() const {
    WindowNode* node = Node(m_hWnd);
    return node ? node->text : std::string();
}

// Counts the bytes of the stored std::string.
int CWnd::GetWindowTextLength() const { return static_cast<int>(GetWindowText().size()); }

// Goes through WM_SETTEXT rather than writing the node, so the window's procedures see the change.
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

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

int CWnd::SetDlgCtrlID(int id) {
    // Returns whatever SetWindowLongPtr reports for GWL_ID.
    return static_cast<int>(::SetWindowLongPtr(m_hWnd, GWL_ID, id));
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, msg, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, msg, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT msg, WPARAM wParam, LPARAM lParam, BOOL deep) {
    WindowNode* node = Node(m_hWnd);
    if (!node) return;
    std::vector<HWND> children = node->children;  // handlers may change the tree
    for (HWND child : children) {
        // An earlier child's handler may have destroyed this one.
        if (!IsWindow(child)) continue;
        ::SendMessage(child, msg, wParam, lParam);
        // Recursion goes through FromHandle, so children without an object get wrappers.
        if (deep)
            if (CWnd* wnd = FromHandle(child)) wnd->SendMessageToDescendants(msg, wParam, lParam, TRUE);
    }
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs) { return ::SetTimer(m_hWnd, id, elapseMs); }

BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND self = m_hWnd;
    // Saved and restored so a nested send to this window does not leave Default() passing on the
    // inner message after it returns.
    Current saved = m_current;
    m_current = {msg, wParam, lParam};
    LRESULT result = RouteMessage(msg, wParam, lParam);
    // A handler may have destroyed the window and deleted this object: touch nothing then.
    if (Node(self) && Node(self)->wnd == this) m_current = saved;
    return result;
}

// Meaningful only inside WindowProc; outside it, it passes whatever m_current holds, which is all
// zeros before the first message.
LRESULT CWnd::Default() { return DefWindowProc(m_current.msg, m_current.wParam, m_current.lParam); }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowNode* node = Node(m_hWnd);
    if (!node) return 0;
    // A window of a registered class gets the class procedure's default handling instead of the
    // plain one.
    if (node->classProc) return node->classProc->Proc(m_hWnd, msg, wParam, lParam);
    return ::DefWindowProc(m_hWnd, msg, wParam, lParam);
}

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, UINT_PTR idOrMenu) {
    // A wrapper with no handle yet; on success it stays attached, and DestroyWindow deletes it
    // later.
    CWnd* wrapper = WindowCore::MakeWrapper(nullptr);
    RECT rect{x, y, x + width, y + height};
    // CW_USEDEFAULT in x replaces the whole rect, so width and height are dropped too.
    if (x == CW_USEDEFAULT) rect = CFrameWnd::rectDefault;
    if (!wrapper->CreateEx(exStyle, className, windowName, style, rect, CWnd::FromHandle(parent), idOrMenu)) {
        WindowCore::DeleteWrapper(wrapper);
        return nullptr;
    }
    return wrapper->GetSafeHwnd();
}

BOOL CFrameWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                       CWnd* parent, const char* /*menuName*/) {
    // No menu is loaded: menuName is not used and idOrMenu is 0.
    return CreateEx(0, className, windowName, style, rect, parent, 0);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandle(hwnd);
    // A stale handle gives 0; a window with no object gets a wrapper and its default routing.
    return wnd ? wnd->WindowProc(msg, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return EventLoop::Instance().Post(hwnd, msg, wParam, lParam);
}

BOOL IsWindow(HWND hwnd) { return Node(hwnd) != nullptr; }

BOOL DestroyWindow(HWND hwnd) {
    WindowNode* node = Node(hwnd);
    // The flag makes a nested DestroyWindow on the same window, from its own handlers, return
    // FALSE.
    if (!node || node->destroying) return FALSE;
    node->destroying = true;
    auto& loop = EventLoop::Instance();
    // Timers go first so none fires into a half-destroyed window.
    loop.KillTimers(hwnd);
    if (node->style & WS_VISIBLE) {
        // The area it covered shows what is underneath again.
        if (node->parent) qm::ui::InvalidateArea(hwnd, nullptr, true, true);
        else if (qm::ui::Backend* backend = qm::ui::GetBackend()) backend->ShowSurface(hwnd, false);
    }

    ::SendMessage(hwnd, WM_DESTROY, 0, 0);
    // Owned windows and children go after their parent has seen WM_DESTROY; each handler may
    // destroy siblings, so take one at a time from the current list.
    for (;;) {
        // Looked up again each pass, since handlers may have changed the table and the lists.
        node = Node(hwnd);
        if (!node) break;
        HWND next = nullptr;
        for (HWND h : node->owned)
            if (!Node(h)->destroying) { next = h; break; }
        if (!next)
            for (HWND h : node->children)
                if (!Node(h)->destroying) { next = h; break; }
        // Ends once every remaining owned window and child is already being destroyed.
        if (!next) break;
        ::DestroyWindow(next);
    }
    ::SendMessage(hwnd, WM_NCDESTROY, 0, 0);

    // Fetched again because the sends above may have changed the table.
    node = Node(hwnd);
    CWnd* wnd = node->wnd;
    // Unlinking comes after WM_NCDESTROY so handlers up to then still see the window in the tree.
    if (WindowNode* parent = Node(node->parent)) Unlink(parent->children, hwnd);
    if (WindowNode* owner = Node(node->owner)) Unlink(owner->owned, hwnd);
    loop.KillTimers(hwnd);  // handlers of WM_DESTROY may have set new ones
    qm::ui::OnWindowDestroyed(hwnd);
    // Only top-level windows have a backend surface.
    if (!node->parent)
        if (qm::ui::Backend* backend = qm::ui::GetBackend()) backend->DestroySurface(hwnd);
    WindowTable::Instance().Remove(hwnd);
    // Destroying the main window ends the event loop with exit code 0.
    if (loop.MainWindow() == hwnd) {
        loop.SetMainWindow(nullptr);
        loop.Quit(0);
    }
    // wnd was read before Remove, since the node is gone now.
    if (wnd) {
        if (WindowCore::IsWrapper(wnd)) {
            WindowCore::DeleteWrapper(wnd);
        } else {
            // Cleared first, so an object deleting itself in PostNcDestroy runs ~CWnd with a null
            // handle and does not destroy again.
            WindowCore::Detach(wnd);
            wnd->PostNcDestroy();  // may delete wnd
        }
    }
    return TRUE;
}

// Ends the loop at once through EventLoop; no quit message is posted to a window.
void PostQuitMessage(int exitCode) { EventLoop::Instance().Quit(exitCode); }

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) {
    return EventLoop::Instance().SetTimer(hwnd, id, elapseMs);
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) { return EventLoop::Instance().KillTimer(hwnd, id); }
