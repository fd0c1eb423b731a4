/*
 * Keeps, for each top-level window handle, the state a display would hold, in a map keyed by
 * handle. Most calls create the entry on first use through operator[], while SetSurfaceTitle only
 * updates an existing entry and Find reports a missing one as null. Present copies no pixels: it
 * only counts calls and keeps the last area.
 */
#include "platform/backend/HeadlessBackend.h"

#include "platform/ui/Window.h"

namespace qm::ui {

void HeadlessBackend::ShowSurface(HWND__* top, bool show) {
    Surface& s = m_surfaces[top];
    s.shown = show;
    if (show) {
        // Showing reads the minimized flag, rectangle and title from the window itself, while
        // hiding leaves the last values in place.
        s.minimized = IsIconic(top);
        GetWindowRect(top, &s.rect);
        char title[256];
        SendMessage(top, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title));
        s.title = title;
    }
}

void HeadlessBackend::DestroySurface(HWND__* top) { m_surfaces.erase(top); }

void HeadlessBackend::MoveSurface(HWND__* top, const RECT& screenRect) { m_surfaces[top].rect = screenRect; }

void HeadlessBackend::SetSurfaceTitle(HWND__* top, const std::string& title) {
    if (auto it = m_surfaces.find(top); it != m_surfaces.end()) it->second.title = title;
}

void HeadlessBackend::MinimizeSurface(HWND__* top) { m_surfaces[top].minimized = true; }

void HeadlessBackend::SetSurfaceIcon(HWND__* top, const PixelView* icon) {
    m_surfaces[top].hasIcon = icon && icon->pixels;
}

void HeadlessBackend::Present(HWND__* top, const PixelView&, const RECT& area) {
    Surface& s = m_surfaces[top];
    ++s.presents;
    s.lastPresented = area;
    // A present to a window that is no longer iconic clears the flag MinimizeSurface set.
    if (s.minimized && !IsIconic(top)) s.minimized = false;
}

const HeadlessBackend::Surface* HeadlessBackend::Find(HWND__* top) const {
    auto it = m_surfaces.find(top);
    return it == m_surfaces.end() ? nullptr : &it->second;
}

}  // namespace qm::ui
