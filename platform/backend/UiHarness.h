#pragma once
// Drives the window toolkit headless for tests: installs the headless backend and a test clock
// on a fresh event loop, sends mouse and keyboard input at coordinates or to controls by id,
// advances the clock, and reads pixels and window state. Every input call dispatches what it
// caused (and repaints) before it returns, as a user would see it.

#include <string>

#include "platform/backend/HeadlessBackend.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"

namespace qm::ui {

class UiHarness {
public:
    UiHarness();
    ~UiHarness();
    UiHarness(const UiHarness&) = delete;
    UiHarness& operator=(const UiHarness&) = delete;

    HeadlessBackend& Backend() { return m_backend; }
    TestClock& Clock() { return m_clock; }
    // Moves the test clock, firing timers as they fall due.
    void Advance(Millis ms);
    // Dispatches everything pending and repaints.
    void Pump();

    // Pointer input at a point in a window's client coordinates (any window: child points are
    // mapped to their top-level window).
    void MoveTo(HWND__* wnd, POINT point);
    void Press(HWND__* wnd, POINT point, input::Button button = input::Button::Left);
    void Release(HWND__* wnd, POINT point, input::Button button = input::Button::Left);
    void Click(HWND__* wnd, POINT point, input::Button button = input::Button::Left);
    void DoubleClick(HWND__* wnd, POINT point);
    void Drag(HWND__* wnd, POINT from, POINT to, int steps = 4);
    void Wheel(HWND__* wnd, POINT point, int delta);
    // Clicks the middle of the child with this id.
    void ClickId(HWND__* parent, int id);
    HWND__* Control(HWND__* parent, int id) const;
    static POINT Centre(HWND__* wnd);

    // Keyboard: a key pressed and released with the given modifiers held (VK_SHIFT,
    // VK_CONTROL, VK_MENU); printable keys also type their character.
    void Key(UINT vk, bool shift = false, bool ctrl = false, bool alt = false);
    void Type(const std::string& text);

    // Pixels of the last paint, in a window's client coordinates; COLORREF 0x00BBGGRR.
    COLORREF Pixel(HWND__* wnd, POINT point) const;
    std::string Text(HWND__* wnd) const;

private:
    HeadlessBackend m_backend;
    TestClock m_clock;
    qm::ui::Backend* m_previous;
};

}  // namespace qm::ui
