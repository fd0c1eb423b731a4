#pragma once
// Device contexts on a window's part of its top-level backing store, as the framework's
// CPaintDC (inside WM_PAINT), CClientDC and CWindowDC (outside it) give them.

#include "platform/gfx/CDC.h"
#include "platform/ui/Window.h"

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps;

private:
    HWND m_hWnd;
};

// The client area; drawing shows at the next present of the top-level window.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
};

// The whole window, frame included.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* wnd);
};
