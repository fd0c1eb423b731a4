#pragma once
// Window classes: a name that CreateEx and dialog templates use, with the class style, cursor
// and background, and optionally the class's own window procedure (how the standard controls
// keep their data and behaviour behind a plain handle, whatever C++ object is attached).

#include <functional>
#include <memory>
#include <string>

#include "platform/core/WinTypes.h"

struct HWND__;

// The procedure of one window of a class; it lives as long as the window.
class WindowClassProc {
public:
    virtual ~WindowClassProc() = default;
    // Unhandled messages go on to DefWindowProc(hwnd, ...).
    virtual LRESULT Proc(HWND__* hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

// The background a class erases with: none, or a system colour (COLOR_* index).
constexpr int kNoBackground = -1;

struct WindowClassInfo {
    std::string name;
    UINT style = 0;                // CS_*
    UINT_PTR cursor = 0;           // IDC_*; 0 = arrow
    int background = kNoBackground;
    // Makes the procedure for a new window; null for classes that only use DefWindowProc.
    std::function<std::unique_ptr<WindowClassProc>()> makeProc;
};

// The platform's registration record, for code that registers a class the usual way.
struct WNDCLASS {
    UINT style = 0;
    UINT_PTR hCursor = 0;
    int hbrBackground = 0;  // COLOR_* index + 1, or 0 for none
    const char* lpszClassName = nullptr;
};

namespace qm::ui {

// Registers or replaces a class; names are compared without case, as the platform does.
void RegisterWindowClass(const WindowClassInfo& info);
const WindowClassInfo* FindWindowClass(const std::string& name);
// Registers the dialog class and the standard controls (done once, on first use).
void RegisterStandardClasses();

}  // namespace qm::ui

BOOL AfxRegisterClass(const WNDCLASS* wc);
