#pragma once
// A seam for tests of code that must cope with a window it cannot create. Nothing in the
// program sets it; tests install a hook, make their calls, and remove it again.

#include <functional>

#include "platform/core/WinTypes.h"

namespace qm::ui {

// Asked before every window is created, with the window's name and style; returning false
// makes that creation fail as if the system had refused it (nothing is created, no message is
// sent). An empty function removes the hook.
using WindowCreationHook = std::function<bool(const char* windowName, DWORD style)>;
void SetWindowCreationHook(WindowCreationHook hook);

}  // namespace qm::ui
