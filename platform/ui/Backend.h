#pragma once
// What a display backend does for the window core: it gives shown top-level windows a surface,
// puts their backing store on it, and feeds user input back through Input.h. The headless
// backend keeps everything in memory; the x11 backend talks to an X server.

#include <cstdint>
#include <string>

#include "platform/core/WinTypes.h"

struct HWND__;

namespace qm::ui {

// A view of a top-level window's backing store: 32-bit pixels 0xAARRGGBB, rows of stride pixels.
struct PixelView {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;

    // Shows or hides a top-level window's surface, creating it at the first show. The rectangle
    // and title come from the window core (GetWindowRect, GetWindowText).
    virtual void ShowSurface(HWND__* top, bool show) = 0;
    virtual void DestroySurface(HWND__* top) = 0;
    virtual void MoveSurface(HWND__* top, const RECT& screenRect) {}
    virtual void SetSurfaceTitle(HWND__* top, const std::string& title) {}
    virtual void MinimizeSurface(HWND__* top) {}
    // Icon pixels for the window and the task bar (null clears it).
    virtual void SetSurfaceIcon(HWND__* top, const PixelView* icon) {}
    // Puts the given area (client coordinates) of the window's backing store on the display.
    virtual void Present(HWND__* top, const PixelView& store, const RECT& area) = 0;
    // Shows a standard cursor shape (IDC_*).
    virtual void SetCursorShape(UINT_PTR cursor) {}
    virtual SIZE ScreenSize() const { return {1280, 1024}; }
};

// The backend in use; null means no display at all (windows exist, nothing is shown).
void SetBackend(Backend* backend);
Backend* GetBackend();

}  // namespace qm::ui
