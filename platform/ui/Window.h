#pragma once
// Window objects and the message functions of the platform the program was written for.
// A window is a C++ object with a virtual WindowProc, reached through a handle (HWND) that
// becomes invalid, never dangling, once the window is destroyed.
//
// Child windows are areas of their top-level window: the window core keeps the tree, the
// geometry, visibility, enable state, focus and capture, routes input and runs the paint cycle
// into the top-level window's backing store; a backend shows that store on a display.

#include <string>

#include "platform/core/WinTypes.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Messages.h"

struct HWND__;
using HWND = HWND__*;
class CDC;

using LONG_PTR = std::intptr_t;
using INT_PTR = std::intptr_t;

// What WM_NCCREATE and WM_CREATE carry in lParam.
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HWND hwndParent = nullptr;
    UINT_PTR hMenu = 0;  // the control id of a child window
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    DWORD style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

// What BeginPaint hands out: the context is clipped to rcPaint and has its origin at the
// window's client origin.
struct PAINTSTRUCT {
    CDC* hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
};

// A control's notification header (WM_NOTIFY lParam).
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

BOOL DestroyWindow(HWND hwnd);

class CWnd {
    friend BOOL DestroyWindow(HWND hwnd);
    friend LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

public:
    CWnd();
    virtual ~CWnd();  // destroys the window if it still exists
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Creates a top-level window (parent null) or a child window. Top-level windows start hidden
    // unless WS_VISIBLE is in style. className names a registered window class (see
    // WindowClass.h: "Button", "Static", ...) or is null for a plain window. Returns FALSE when
    // creation fails.
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                  const RECT& rect, CWnd* parent, UINT_PTR idOrMenu);
    // A child window (WS_CHILD is added).
    BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                CWnd* parent, UINT id);
    // Destroys the window: WM_DESTROY, then WM_NCDESTROY; the handle is invalid afterwards.
    BOOL DestroyWindow();

    // Makes this object the window behind an existing handle (a control made from a dialog
    // template): its messages reach this object's WindowProc from now on, and DefWindowProc
    // still reaches the window class's own procedure. FALSE when the handle is stale or already
    // has a C++ object of its own.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    // Gives the handle back to a plain wrapper; the window lives on.
    HWND UnsubclassWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetDlgItem(int id) const;
    CWnd* GetWindow(UINT cmd) const;
    BOOL IsChild(const CWnd* wnd) const;
    std::string GetWindowText() const;
    int GetWindowTextLength() const;
    void SetWindowText(const std::string& text);
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Changes the style bits at run time; SWP_* flags in swpFlags ask for a frame change.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
    // The control id given at creation (child windows).
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);

    // Geometry: window rectangles in screen coordinates, client rectangles from (0, 0).
    void GetWindowRect(RECT* rect) const;
    void GetClientRect(RECT* rect) const;
    void ClientToScreen(POINT* point) const;
    void ClientToScreen(RECT* rect) const;
    void ScreenToClient(POINT* point) const;
    void ScreenToClient(RECT* rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void CenterWindow(CWnd* alternateOwner = nullptr);

    BOOL ShowWindow(int cmd);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;

    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();

    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void ValidateRect(const RECT* rect);
    void UpdateWindow();
    BOOL RedrawWindow(const RECT* rect = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    BOOL LockWindowUpdate();
    void UnlockWindowUpdate();
    CDC* BeginPaint(PAINTSTRUCT* ps);
    void EndPaint(const PAINTSTRUCT* ps);

    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    void SendMessageToDescendants(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    BOOL KillTimer(UINT_PTR id);

    // Finds the object behind a handle: null only when the handle is stale or null. Windows
    // made without an object of their own (controls of a dialog template) get a plain wrapper.
    static CWnd* FromHandle(HWND hwnd);

    // The one dispatch point: every message sent or posted to this window arrives here. The
    // default routes the common messages to the On* handlers below.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // Sees input and other posted messages for this window and its descendants before they are
    // dispatched, innermost window first; TRUE swallows the message.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // A control's own chance at the notification it sends its parent (WM_COMMAND, WM_NOTIFY,
    // WM_HSCROLL, WM_VSCROLL); TRUE means handled and the parent does not see it.
    virtual BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

protected:
    // The window class's procedure (or the plain default) for the message.
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // Default processing of the message being handled now, for On* handlers.
    LRESULT Default();
    // Called after WM_NCDESTROY; the object may delete itself here (as frame windows may).
    virtual void PostNcDestroy() {}

    // Handlers, named after their messages. Each default passes the message on (Default()).
    virtual int OnCreate(CREATESTRUCT* cs);
    virtual void OnDestroy();
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual void OnNcPaint();
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnClose();
    virtual void OnSysCommand(UINT id, LPARAM lParam);
    virtual void OnShowWindow(BOOL show, UINT status);
    virtual void OnEnable(BOOL enable);
    virtual void OnSetFocus(CWnd* oldWnd);
    virtual void OnKillFocus(CWnd* newWnd);
    virtual void OnCaptureChanged(CWnd* wnd);
    virtual void OnMouseMove(UINT flags, POINT point);
    virtual void OnLButtonDown(UINT flags, POINT point);
    virtual void OnLButtonUp(UINT flags, POINT point);
    virtual void OnLButtonDblClk(UINT flags, POINT point);
    virtual void OnRButtonDown(UINT flags, POINT point);
    virtual void OnRButtonUp(UINT flags, POINT point);
    virtual void OnRButtonDblClk(UINT flags, POINT point);
    virtual BOOL OnMouseWheel(UINT flags, short delta, POINT point);
    virtual void OnContextMenu(CWnd* wnd, POINT point);
    virtual BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    virtual void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnSysKeyDown(UINT ch, UINT repeat, UINT flags);
    virtual void OnSysChar(UINT ch, UINT repeat, UINT flags);
    virtual UINT OnGetDlgCode();
    // WM_COMMAND: TRUE when handled. The default offers it to the sending control first.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual void OnHScroll(UINT code, UINT pos, CWnd* scrollBar);
    virtual void OnVScroll(UINT code, UINT pos, CWnd* scrollBar);

    HWND m_hWnd = nullptr;

private:
    LRESULT RouteMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    struct Current {
        UINT msg = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    } m_current;
    bool m_wrapper = false;  // a plain wrapper made by FromHandle, owned by the window core
    friend class WindowCore;
};

// A hidden-capable top-level frame window, as the mixer's callback window uses.
class CFrameWnd : public CWnd {
public:
    BOOL Create(const char* className, const char* windowName, DWORD style = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* parent = nullptr, const char* menuName = nullptr);
    static const RECT rectDefault;
};

// Free functions on handles, for code that holds only a handle (as the mixer service does).
// A stale or null handle is not an error: sends return 0, posts FALSE, nothing happens.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Creates a window of any class without a C++ object of its own (FromHandle gives a wrapper;
// SubclassWindow attaches one later). Null on failure.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, UINT_PTR idOrMenu);
BOOL IsWindow(HWND hwnd);
BOOL DestroyWindow(HWND hwnd);
void PostQuitMessage(int exitCode);
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
HWND GetParent(HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
HWND GetWindow(HWND hwnd, UINT cmd);
BOOL IsChild(HWND parent, HWND hwnd);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
// Maps points from one window's client coordinates to another's (null = screen).
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
HWND SetCapture(HWND hwnd);
HWND GetCapture();
BOOL ReleaseCapture();
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, UINT flags);
BOOL LockWindowUpdate(HWND hwnd);  // null unlocks
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// The deepest visible window under a point in the parent's client coordinates (the parent
// itself when no child is there); null outside.
HWND ChildWindowFromPoint(HWND parent, POINT point);
// The deepest visible window under a screen point, searching the shown top-level windows.
HWND WindowFromPoint(POINT point);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Key state as input last reported it: high bit set while down.
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);
BOOL GetCursorPos(POINT* point);
UINT GetDoubleClickTime();
DWORD GetMessagePos();  // screen position of the last input message, packed as MAKELONG(x, y)
// Shows a standard cursor (IDC_*) while the pointer is over the window that asked.
UINT_PTR SetCursor(UINT_PTR cursor);

// Message boxes. Until the toolkit draws them, the text goes to stderr and the default answer
// (IDOK, or the first button of the type) is returned.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
int AfxMessageBox(const char* text, UINT type = MB_OK);
