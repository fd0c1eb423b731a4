#pragma once
// A backend without a display: top-level windows get an imaginary surface whose state (shown,
// minimized, title, place, icon) tests can read, and the pixels stay in the window core's
// backing stores. Used by the test harness and by --screenshot.

#include <map>
#include <string>

#include "platform/ui/Backend.h"

namespace qm::ui {

class HeadlessBackend : public Backend {
public:
    struct Surface {
        bool shown = false;
        bool minimized = false;
        std::string title;
        RECT rect;
        bool hasIcon = false;
        int presents = 0;     // how many times pixels were put on it
        RECT lastPresented;
    };

    const char* Name() const override { return "headless"; }
    void ShowSurface(HWND__* top, bool show) override;
    void DestroySurface(HWND__* top) override;
    void MoveSurface(HWND__* top, const RECT& screenRect) override;
    void SetSurfaceTitle(HWND__* top, const std::string& title) override;
    void MinimizeSurface(HWND__* top) override;
    void SetSurfaceIcon(HWND__* top, const PixelView* icon) override;
    void Present(HWND__* top, const PixelView& store, const RECT& area) override;
    void SetCursorShape(UINT_PTR cursor) override { m_cursor = cursor; }
    SIZE ScreenSize() const override { return {1280, 1024}; }

    // Null when the window never had a surface.
    const Surface* Find(HWND__* top) const;
    UINT_PTR Cursor() const { return m_cursor; }

private:
    std::map<HWND__*, Surface> m_surfaces;
    UINT_PTR m_cursor = 0;
};

}  // namespace qm::ui
