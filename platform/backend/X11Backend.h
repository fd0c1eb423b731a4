#pragma once
// The X11 backend: each shown top-level window is an X window whose contents come from the
// window core's backing store (through MIT-SHM when the server offers it). X events join the
// one event loop as a descriptor source; the window manager's close box becomes SC_CLOSE.

#include <map>
#include <memory>
#include <string>

#include "platform/ui/Backend.h"

namespace qm::ui {

class X11Backend : public Backend {
public:
    X11Backend();
    ~X11Backend() override;
    X11Backend(const X11Backend&) = delete;
    X11Backend& operator=(const X11Backend&) = delete;

    // Connects to the display (null: $DISPLAY) and joins the event loop. False with a reason
    // when there is no display.
    bool Open(const char* displayName, std::string* error);
    void Close();
    bool IsOpen() const;
    bool UsesShm() const;

    const char* Name() const override { return "x11"; }
    void ShowSurface(HWND__* top, bool show) override;
    void DestroySurface(HWND__* top) override;
    void MoveSurface(HWND__* top, const RECT& screenRect) override;
    void SetSurfaceTitle(HWND__* top, const std::string& title) override;
    void MinimizeSurface(HWND__* top) override;
    void SetSurfaceIcon(HWND__* top, const PixelView* icon) override;
    void Present(HWND__* top, const PixelView& store, const RECT& area) override;
    void SetCursorShape(UINT_PTR cursor) override;
    SIZE ScreenSize() const override;

    // The X window of a top-level window (0 when it has none), for tests.
    unsigned long NativeWindow(HWND__* top) const;
    // Waits until the server has handled everything sent so far (a frame is then on screen).
    void Sync();
    // How many frames were put on the screen.
    int PresentCount() const { return m_presents; }

    // Handles every X event already received; the event loop calls it when the connection
    // is readable and before it sleeps.
    int ProcessEvents();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_presents = 0;
};

}  // namespace qm::ui
