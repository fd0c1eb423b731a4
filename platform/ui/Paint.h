#pragma once
// The paint cycle's state, for backends and the test harness: the backing store of each
// top-level window and the pass that repaints what was invalidated.

#include <cstdint>
#include <vector>

#include "platform/core/WinTypes.h"
#include "platform/ui/Backend.h"

struct HWND__;
class CDC;

namespace qm::ui {

// The pixels of one top-level window's client area, 0xAARRGGBB.
class BackingStore {
public:
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    std::uint32_t* Pixels() { return m_pixels.data(); }
    const std::uint32_t* Pixels() const { return m_pixels.data(); }
    std::uint32_t At(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
    void Resize(int width, int height);
    PixelView View() const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_pixels;
};

// Repaints every top-level window with a dirty area; returns how many were painted. The event
// loop calls it once the posted messages are dispatched.
int PaintPending();
// Null until the window was first painted.
const BackingStore* GetBackingStore(HWND__* top);
BackingStore* GetBackingStoreForWrite(HWND__* top);
// How many paint passes ran (any top-level window); tests count repaints with it.
std::uint64_t PaintPassCount();

// The window being painted now, as BeginPaint sees it.
struct PaintContextInfo {
    HWND__* top = nullptr;
    RECT clipInTop;
    POINT originInTop;
    bool erase = true;
};
const PaintContextInfo* CurrentPaint(HWND__* hwnd);

// Drawing defaults (PaintDC.cpp): the class background and the plain border of child windows.
bool FillBackground(HWND__* hwnd, CDC* dc);
void DrawDefaultFrame(HWND__* hwnd);

}  // namespace qm::ui
