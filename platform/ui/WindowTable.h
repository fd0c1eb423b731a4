#pragma once
// The handle table behind HWND: every live window has a node here, found by its handle. Handles
// are never reused, so a handle kept after its window is destroyed simply finds nothing.
// Internal to the window core.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/WinTypes.h"
#include "platform/ui/WindowClass.h"

struct HWND__;
class CWnd;

namespace qm::ui {

struct WindowNode {
    CWnd* wnd = nullptr;
    std::unique_ptr<WindowClassProc> classProc;
    HWND__* parent = nullptr;         // WS_CHILD windows: the window they live in
    HWND__* owner = nullptr;          // top-level windows: the window they belong to
    std::vector<HWND__*> children;    // z-order, top first
    std::vector<HWND__*> owned;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    std::string className;
    UINT classStyle = 0;
    UINT_PTR cursor = 0;
    int background = -1;
    UINT_PTR id = 0;
    std::intptr_t userData = 0;
    const void* font = nullptr;
    const void* bigIcon = nullptr;    // CBitmap pointers given with WM_SETICON
    const void* smallIcon = nullptr;
    RECT rect;                        // parent's client coordinates (screen for top-level)
    RECT restoreRect;                 // a minimized top-level window's rectangle before
    bool destroying = false;
    bool redrawOff = false;           // WM_SETREDRAW FALSE
};

class WindowTable {
public:
    static WindowTable& Instance();

    HWND__* Add(CWnd* wnd);
    void Remove(HWND__* hwnd);
    WindowNode* Find(HWND__* hwnd);
    std::size_t Count() const { return m_nodes.size(); }

    // Top-level windows in z-order, top first.
    std::vector<HWND__*>& TopLevels() { return m_topLevels; }

private:
    std::unordered_map<HWND__*, WindowNode> m_nodes;
    std::vector<HWND__*> m_topLevels;
    std::uintptr_t m_next = 0x10000;
};

inline WindowNode* Node(HWND__* hwnd) { return WindowTable::Instance().Find(hwnd); }

// Internal hooks between the parts of the window core.
void OnWindowDestroyed(HWND__* hwnd);     // focus, capture, hover, paint state forget it
void ForgetPaintState(HWND__* hwnd);
void InvalidateArea(HWND__* hwnd, const RECT* rect, bool erase, bool includeFrame);
// The window's rectangle in its top-level window's client coordinates, and the part of it
// that is visible through its ancestors.
RECT RectInTopLevel(HWND__* hwnd);
RECT VisibleRectInTopLevel(HWND__* hwnd);
HWND__* TopLevelOf(HWND__* hwnd);
// Hands a top-level window's icon to the backend (after its surface exists).
void ApplySurfaceIcon(HWND__* top);
// Border thickness of a child window's non-client frame.
int BorderWidth(const WindowNode& node);

}  // namespace qm::ui
