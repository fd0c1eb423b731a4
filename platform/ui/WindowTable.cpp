#include "platform/ui/WindowTable.h"

#include <algorithm>

namespace qm::ui {

WindowTable& WindowTable::Instance() {
    static WindowTable table;
    return table;
}

HWND__* WindowTable::Add(CWnd* wnd) {
    // Spaced handles keep an accidental small integer from ever naming a window.
    m_next += 4;
    auto* hwnd = reinterpret_cast<HWND__*>(m_next);
    m_nodes[hwnd].wnd = wnd;
    return hwnd;
}

void WindowTable::Remove(HWND__* hwnd) {
    m_nodes.erase(hwnd);
    m_topLevels.erase(std::remove(m_topLevels.begin(), m_topLevels.end(), hwnd), m_topLevels.end());
}

WindowNode* WindowTable::Find(HWND__* hwnd) {
    if (!hwnd) return nullptr;
    auto it = m_nodes.find(hwnd);
    return it == m_nodes.end() ? nullptr : &it->second;
}

}  // namespace qm::ui
