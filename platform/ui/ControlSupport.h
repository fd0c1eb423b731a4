#pragma once
// Small helpers shared by the standard controls' procedures. Internal to the window core.

#include <string>

#include "platform/gfx/CDC.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"

namespace qm::ui {

inline DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

// WM_COMMAND to the parent with the control's id and a notification code.
inline void NotifyCommand(HWND hwnd, WORD code) {
    SendMessage(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
                reinterpret_cast<LPARAM>(hwnd));
}

// WM_NOTIFY to the parent with a plain header; returns the parent's answer.
inline LRESULT NotifyParent(HWND hwnd, UINT code) {
    NMHDR hdr;
    hdr.hwndFrom = hwnd;
    hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    hdr.code = code;
    return SendMessage(GetParent(hwnd), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

inline std::string TextOf(HWND hwnd) {
    CWnd* wnd = CWnd::FromHandle(hwnd);
    return wnd ? wnd->GetWindowText() : std::string();
}

inline RECT ClientOf(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return r;
}

inline bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

inline RECT Deflated(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right - dx, r.bottom - dy}; }

// The font a control draws with: its WM_SETFONT font, else the dialog font.
inline const CFont& ControlFont(HWND hwnd) {
    auto* font = reinterpret_cast<const CFont*>(SendMessage(hwnd, WM_GETFONT, 0, 0));
    return font ? *font : CFont::DefaultGui();
}

}  // namespace qm::ui
