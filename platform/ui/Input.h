#pragma once
// User input entering the window core, from a backend or from the test harness. Each call
// turns one device event into the platform's messages (posted to the window under the pointer,
// the capture window or the focus window) with the platform's flags and coordinates.

#include "platform/core/WinTypes.h"

struct HWND__;

namespace qm::ui::input {

enum class Button { Left, Right, Middle };

// Pointer positions are in the top-level window's client coordinates.
void MouseMove(HWND__* top, POINT point);
void MouseButton(HWND__* top, POINT point, Button button, bool down);
void MouseWheel(HWND__* top, POINT point, int delta);
// A key went down or up; vk is the platform's virtual key. Modifier keys are keys too.
void Key(UINT vk, bool down);
// A character typed (after the key-down that produced it).
void Char(UINT ch);
// The user asked to close the window (window manager close box).
void CloseRequest(HWND__* top);
// The display moved or resized the window.
void SurfaceConfigured(HWND__* top, const RECT& screenRect);
// Part of the surface must be shown again from the backing store.
void SurfaceExposed(HWND__* top, const RECT& area);
// The display gave or took keyboard focus to the window.
void SurfaceFocus(HWND__* top, bool focused);

}  // namespace qm::ui::input
