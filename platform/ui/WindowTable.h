#pragma once
// The handle table behind HWND: every live window has a node here, found by its handle. Handles
// are never reused, so a handle kept after its window is destroyed simply finds nothing.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/WinTypes.h"

struct HWND__;
class CWnd;

namespace qm::ui {

struct WindowNode {
    CWnd* wnd = nullptr;
    HWND__* parent = nullptr;         // WS_CHILD windows: the window they live in
    HWND__* owner = nullptr;          // top-level windows: the window they belong to
    std::vector<HWND__*> children;    // z-order, top first
    std::vector<HWND__*> owned;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    std::string className;
    UINT_PTR id = 0;
    RECT rect;                        // in the parent's client coordinates (screen for top-level)
    bool destroying = false;
};

class WindowTable {
public:
    static WindowTable& Instance();

    HWND__* Add(CWnd* wnd);
    void Remove(HWND__* hwnd);
    WindowNode* Find(HWND__* hwnd);
    std::size_t Count() const { return m_nodes.size(); }

private:
    std::unordered_map<HWND__*, WindowNode> m_nodes;
    std::uintptr_t m_next = 0x10000;
};

}  // namespace qm::ui
