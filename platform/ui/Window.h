#pragma once
// Window objects and the message functions of the platform the program was written for.
// A window is a C++ object with a virtual WindowProc, reached through a handle (HWND) that
// becomes invalid, never dangling, once the window is destroyed.

#include <string>

#include "platform/core/WinTypes.h"
#include "platform/ui/Messages.h"

struct HWND__;
using HWND = HWND__*;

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

BOOL DestroyWindow(HWND hwnd);

class CWnd {
    friend BOOL DestroyWindow(HWND hwnd);

public:
    CWnd();
    virtual ~CWnd();  // destroys the window if it still exists
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Creates a top-level window (parent null) or a child window. Top-level windows start hidden
    // unless WS_VISIBLE is in style. Returns FALSE when creation fails.
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                  const RECT& rect, CWnd* parent, UINT_PTR idOrMenu);
    // Destroys the window: WM_DESTROY, then WM_NCDESTROY; the handle is invalid afterwards.
    BOOL DestroyWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    CWnd* GetParent() const;
    std::string GetWindowText() const;
    void SetWindowText(const std::string& text);
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // The control id given at creation (child windows).
    int GetDlgCtrlID() const;

    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    BOOL KillTimer(UINT_PTR id);

    // Finds the object behind a handle; null when the handle is stale or null.
    static CWnd* FromHandle(HWND hwnd);

    // The one dispatch point: every message sent or posted to this window arrives here.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // Called after WM_NCDESTROY; the object may delete itself here (as frame windows may).
    virtual void PostNcDestroy() {}

    HWND m_hWnd = nullptr;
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
BOOL IsWindow(HWND hwnd);
BOOL DestroyWindow(HWND hwnd);
void PostQuitMessage(int exitCode);
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
HWND GetParent(HWND hwnd);

// Message boxes. Until the toolkit draws them, the text goes to stderr and the default answer
// (IDOK, or the first button of the type) is returned.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
int AfxMessageBox(const char* text, UINT type = MB_OK);
