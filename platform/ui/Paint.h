#pragma once
// The paint cycle's state, for backends and the test harness: the backing store of each
// top-level window and the pass that repaints what was invalidated.

#include <cstdint>
#include <vector>

#include <memory>

#include "platform/core/WinTypes.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/CDC.h"
#include "platform/ui/Backend.h"

struct HWND__;
class CDC;

namespace qm::ui {

// The pixels of one top-level window's client area, 0xAARRGGBB.
class BackingStore {
public:
    int Width() const { return m_bitmap.Width(); }
    int Height() const { return m_bitmap.Height(); }
    std::uint32_t At(int x, int y) const { return m_bitmap.Row(y)[x]; }
    CBitmap& Bitmap() { return m_bitmap; }
    const CBitmap& Bitmap() const { return m_bitmap; }
    void Resize(int width, int height);
    PixelView View() const;

private:
    CBitmap m_bitmap;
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
    HWND__* hwnd = nullptr;
    RECT clipInTop;
    POINT originInTop;
    bool erase = true;
    std::unique_ptr<CDC> dc;  // made by BeginPaint
};
PaintContextInfo* CurrentPaint(HWND__* hwnd);

// Points a context at a window's part of its top-level backing store: origin at the client
// origin (or the window origin when client is false), clipped to the visible part of the
// window and, when given, to clipInTop. Selects the window's font. False when the window has
// no backing store yet.
bool PrepareWindowDC(CDC& dc, HWND__* hwnd, bool client, const RECT* clipInTop = nullptr);

// Drawing defaults (PaintDC.cpp): the class background and the plain border of child windows.
bool FillBackground(HWND__* hwnd, CDC* dc);
void DrawDefaultFrame(HWND__* hwnd);

}  // namespace qm::ui
