// Geometry, z-order, visibility, enable state, styles and relations of the window tree.

#include <algorithm>

#include "platform/ui/Backend.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTable.h"

namespace qm::ui {

namespace {

// Half-open test: right and bottom edges lie outside, so for {0,0,10,10} x=9 is inside and x=10 is
// not, and two rectangles sharing an edge never both claim a point.
bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

RECT Offset(RECT r, LONG dx, LONG dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

// The result is RECT{} when the overlap has no area, including rectangles that only touch:
// {0,0,10,10} and {10,0,20,10} give left 10 and right 10, so empty.
RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return RECT{};
    return r;
}

// Client origin of a window in its top-level window's client coordinates.
POINT ClientOriginInTop(HWND hwnd) {
    WindowNode* node = Node(hwnd);
    // A top-level window's client area is its own top-level coordinate space, so its origin is
    // 0,0; an unknown handle also gives 0,0.
    if (!node || !node->parent) return POINT{};
    RECT r = RectInTopLevel(hwnd);
    int b = BorderWidth(*node);
    // A child at 20,30 in top-level coordinates with a border of 3 has its client origin at 23,33.
    return POINT{r.left + b, r.top + b};
}

// Screen position of the top-level window's client origin.
POINT TopOrigin(HWND hwnd) {
    // A top-level rectangle is in screen coordinates and has border 0, so its left-top is its
    // client origin on the screen.
    WindowNode* top = Node(TopLevelOf(hwnd));
    return top ? POINT{top->rect.left, top->rect.top} : POINT{};
}

// Returns the live vector, the parent's children for a child and the shared top-level list
// otherwise, so callers change z-order through it.
std::vector<HWND>* SiblingList(HWND hwnd) {
    WindowNode* node = Node(hwnd);
    if (!node) return nullptr;
    if (node->parent) return &Node(node->parent)->children;
    return &WindowTable::Instance().TopLevels();
}

void SendMoveAndSize(HWND hwnd) {
    WindowNode* node = Node(hwnd);
    if (!node) return;
    // WM_MOVE carries the client origin in the parent's coordinates, so the border is added to the
    // window's left-top.
    int b = BorderWidth(*node);
    ::SendMessage(hwnd, WM_MOVE, 0,
                  MAKELPARAM(static_cast<WORD>(node->rect.left + b), static_cast<WORD>(node->rect.top + b)));
    // A WM_MOVE handler may destroy the window, so the node is looked up again before WM_SIZE.
    if (!(node = Node(hwnd))) return;
    RECT client;
    ::GetClientRect(hwnd, &client);
    WPARAM kind = (node->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
    ::SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
}

// pt is in parent's client coordinates. Children are tried top first, and the first visible one
// holding the point is descended into; the result is the deepest window hit, a child when the
// point is on its border, or parent when no child takes it.
HWND HitTestChildren(HWND parent, POINT pt) {
    WindowNode* node = Node(parent);
    // Copied because WM_NCHITTEST handlers run inside the loop and may change the child list.
    std::vector<HWND> children = node->children;
    for (HWND child : children) {
        WindowNode* c = Node(child);
        if (!c || !(c->style & WS_VISIBLE) || !Contains(c->rect, pt)) continue;
        POINT screen = pt;
        ::ClientToScreen(parent, &screen);
        // A child answering HTTRANSPARENT lets the point fall through to the next sibling below
        // it.
        if (::SendMessage(child, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y))) ==
            HTTRANSPARENT)
            continue;
        int b = BorderWidth(*c);
        // Into the child's client coordinates: child at 10,10 with border 1 and point 15,20 give
        // 4,9.
        POINT inner{pt.x - c->rect.left - b, pt.y - c->rect.top - b};
        RECT client;
        ::GetClientRect(child, &client);
        if (!Contains(client, inner)) return child;  // on its border
        return HitTestChildren(child, inner);
    }
    return parent;
}

}  // namespace

// Sums frame widths from the style bits: a full caption or a dialog frame counts 3, otherwise
// WS_BORDER counts 1, and each edge style adds its amount, so WS_BORDER with WS_EX_CLIENTEDGE
// gives 3.
int BorderWidth(const WindowNode& node) {
    if (!node.parent) return 0;  // top-level frames are drawn by the display
    int b = 0;
    if ((node.style & WS_CAPTION) == WS_CAPTION || (node.style & WS_DLGFRAME)) b += 3;
    else if (node.style & WS_BORDER) b += 1;
    if (node.exStyle & WS_EX_CLIENTEDGE) b += 2;
    if (node.exStyle & WS_EX_STATICEDGE) b += 1;
    if (node.exStyle & WS_EX_DLGMODALFRAME) b += 2;
    if (node.exStyle & WS_EX_WINDOWEDGE) b += 1;
    return b;
}

// Follows parent links only, not owners, so an owned popup is its own top-level window; null when
// the handle or any parent on the way is unknown.
HWND TopLevelOf(HWND hwnd) {
    WindowNode* node = Node(hwnd);
    while (node && node->parent) {
        hwnd = node->parent;
        node = Node(hwnd);
    }
    return node ? hwnd : nullptr;
}

RECT RectInTopLevel(HWND hwnd) {
    WindowNode* node = Node(hwnd);
    if (!node) return RECT{};
    // A top-level window is the origin of its own space, so only its size is kept.
    if (!node->parent) return RECT{0, 0, node->rect.Width(), node->rect.Height()};
    // The child's rectangle is in its parent's client coordinates; shifting by the parent's client
    // origin, which recurses up the chain, gives top-level coordinates.
    POINT origin = ClientOriginInTop(node->parent);
    return Offset(node->rect, origin.x, origin.y);
}

RECT VisibleRectInTopLevel(HWND hwnd) {
    RECT r = RectInTopLevel(hwnd);
    // Clips against each ancestor's client area in turn, up to the top-level window, so a child
    // scrolled out of its parent ends as RECT{}.
    for (WindowNode* node = Node(hwnd); node && node->parent; node = Node(node->parent)) {
        HWND parent = node->parent;
        POINT origin = ClientOriginInTop(parent);
        RECT client;
        ::GetClientRect(parent, &client);
        r = Intersect(r, Offset(client, origin.x, origin.y));
    }
    return r;
}

}  // namespace qm::ui

using namespace qm::ui;

HWND GetParent(HWND hwnd) {
    WindowNode* node = Node(hwnd);
    if (!node) return nullptr;
    // Falls back to the owner, so a top-level popup reports the window it belongs to.
    return node->parent ? node->parent : node->owner;
}

HWND GetDlgItem(HWND dialog, int id) {
    WindowNode* node = Node(dialog);
    if (!node) return nullptr;
    // Only direct children are searched; when ids repeat, the first in z-order wins.
    for (HWND child : node->children)
        if (static_cast<int>(Node(child)->id) == id) return child;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    WindowNode* node = Node(hwnd);
    return node ? static_cast<int>(node->id) : 0;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    WindowNode* node = Node(hwnd);
    if (!node) return nullptr;
    if (cmd == GW_CHILD) return node->children.empty() ? nullptr : node->children.front();
    if (cmd == GW_OWNER) return node->owner;
    // The sibling commands use the same list that z-order changes use: the parent's children, or
    // the top-level list.
    std::vector<HWND>* list = SiblingList(hwnd);
    if (!list || list->empty()) return nullptr;
    auto it = std::find(list->begin(), list->end(), hwnd);
    switch (cmd) {
    case GW_HWNDFIRST: return list->front();
    case GW_HWNDLAST: return list->back();
    // A handle missing from the list gives null for both next and previous.
    case GW_HWNDNEXT: return (it == list->end() || it + 1 == list->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == list->begin() || it == list->end()) ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

BOOL IsChild(HWND parent, HWND hwnd) {
    if (!Node(parent)) return FALSE;
    // True for any descendant, not only direct children; a window is not its own child, and an
    // owned popup is not a child of its owner.
    for (WindowNode* node = Node(hwnd); node && node->parent; node = Node(node->parent))
        if (node->parent == parent) return TRUE;
    return FALSE;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    WindowNode* node = Node(hwnd);
    if (!node) return 0;
    switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(node->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(node->exStyle);
    case GWL_ID: return static_cast<LONG_PTR>(node->id);
    case GWLP_USERDATA: return node->userData;
    default: return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    WindowNode* node = Node(hwnd);
    if (!node) return 0;
    // The old value is read first so it can be returned; an unknown index returns 0 and changes
    // nothing, and a write only stores the value, with no message or repaint.
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWL_STYLE: node->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: node->exStyle = static_cast<DWORD>(value); break;
    case GWL_ID: node->id = static_cast<UINT_PTR>(value); break;
    case GWLP_USERDATA: node->userData = value; break;
    default: return 0;
    }
    return old;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    WindowNode* node = Node(hwnd);
    if (!node || !rect) return FALSE;
    if (!node->parent) {
        *rect = node->rect;
        return TRUE;
    }
    // A child's screen rectangle is its top-level position shifted by the top-level window's
    // screen origin.
    POINT origin = TopOrigin(hwnd);
    *rect = Offset(RectInTopLevel(hwnd), origin.x, origin.y);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    WindowNode* node = Node(hwnd);
    if (!node || !rect) return FALSE;
    int b = BorderWidth(*node);
    *rect = RECT{0, 0, std::max<LONG>(node->rect.Width() - 2 * b, 0), std::max<LONG>(node->rect.Height() - 2 * b, 0)};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    if (!Node(hwnd) || !point) return FALSE;
    POINT top = TopOrigin(hwnd), origin = ClientOriginInTop(hwnd);
    // Screen position is the top-level window's screen origin plus the client origin within it,
    // which is 0,0 for a top-level window.
    point->x += top.x + origin.x;
    point->y += top.y + origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    if (!Node(hwnd) || !point) return FALSE;
    POINT top = TopOrigin(hwnd), origin = ClientOriginInTop(hwnd);
    point->x -= top.x + origin.x;
    point->y -= top.y + origin.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    POINT a{}, b{};
    // A null handle stands for the screen, whose origin stays 0,0.
    if (from) ClientToScreen(from, &a);
    if (to) ClientToScreen(to, &b);
    LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // Packs the x and y shift into the low and high words, each cut to 16 bits.
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    WindowNode* node = Node(hwnd);
    if (!node) return FALSE;
    // Visibility is read before any change so a window that was showing repaints its old place.
    bool visible = ::IsWindowVisible(hwnd);
    bool redraw = !(flags & SWP_NOREDRAW);

    if (!(flags & SWP_NOZORDER)) {
        // Special insertAfter values: -1 topmost, -2 not topmost, 1 bottom; only top-level windows
        // get or lose WS_EX_TOPMOST.
        auto* const kTopMost = reinterpret_cast<HWND>(-1);
        auto* const kNoTopMost = reinterpret_cast<HWND>(-2);
        auto* const kBottom = reinterpret_cast<HWND>(1);
        if (!node->parent) {
            if (insertAfter == kTopMost) node->exStyle |= WS_EX_TOPMOST;
            if (insertAfter == kNoTopMost) node->exStyle &= ~WS_EX_TOPMOST;
        }
        std::vector<HWND>* list = SiblingList(hwnd);
        // Removed first so the insert cannot leave the window in the list twice.
        list->erase(std::remove(list->begin(), list->end(), hwnd), list->end());
        // Bottom goes last; a real sibling puts the window just after it, or last when that
        // sibling is not in the list; null, topmost and not-topmost put it first.
        if (insertAfter == kBottom) {
            list->push_back(hwnd);
        } else if (insertAfter && insertAfter != kTopMost && insertAfter != kNoTopMost) {
            auto it = std::find(list->begin(), list->end(), insertAfter);
            list->insert(it == list->end() ? list->end() : it + 1, hwnd);
        } else {
            list->insert(list->begin(), hwnd);
        }
        // Repaints the child's area with its frame so siblings now above or below it are drawn in
        // the new order.
        if (visible && redraw && node->parent) InvalidateArea(hwnd, nullptr, true, true);
    }

    RECT r = node->rect;
    // A move keeps the size, shifting by the difference to the new left-top.
    if (!(flags & SWP_NOMOVE)) r = Offset(r, x - r.left, y - r.top);
    if (!(flags & SWP_NOSIZE)) {
        // Negative sizes clamp to 0.
        r.right = r.left + std::max(cx, 0);
        r.bottom = r.top + std::max(cy, 0);
    }
    bool moved = r.left != node->rect.left || r.top != node->rect.top;
    bool sized = r.Width() != node->rect.Width() || r.Height() != node->rect.Height();
    // SWP_FRAMECHANGED passes here even without a change, so a new border set through ModifyStyle
    // gets repainted.
    if (moved || sized || (flags & SWP_FRAMECHANGED)) {
        // Invalidated once over the old rectangle before it changes and once over the new one
        // after, so both the uncovered and the newly covered parts repaint.
        if (visible && redraw && node->parent) InvalidateArea(hwnd, nullptr, true, true);
        node->rect = r;
        // Only a visible top-level window's surface moves in the backend; a child's geometry lives
        // only in its node.
        if (!node->parent)
            if (Backend* backend = GetBackend(); backend && (node->style & WS_VISIBLE))
                backend->MoveSurface(hwnd, r);
        if (visible && redraw) InvalidateArea(hwnd, nullptr, true, true);
        // WM_MOVE and WM_SIZE go out only for a real change of position or size, not for a frame
        // change alone.
        if (moved || sized) SendMoveAndSize(hwnd);
    }
    if (flags & SWP_SHOWWINDOW)
        ::ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ::ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

// Always keeps the z-order; repaint FALSE maps to SWP_NOREDRAW, so nothing is invalidated.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ShowWindow(HWND hwnd, int cmd) {
    WindowNode* node = Node(hwnd);
    if (!node) return FALSE;
    BOOL wasVisible = (node->style & WS_VISIBLE) ? TRUE : FALSE;
    // Only top-level windows have a backend surface to show, hide or minimize.
    Backend* backend = node->parent ? nullptr : GetBackend();
    bool show = cmd != SW_HIDE;
    // Commands not listed activate, such as SW_SHOW, SW_SHOWNORMAL and SW_RESTORE.
    bool activate = cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE &&
                    cmd != SW_MINIMIZE && cmd != SW_HIDE && cmd != SW_SHOWMINIMIZED;

    // Minimizing also makes the window visible, sends WM_SIZE only on the first minimize, and
    // gives up activation if the window was active. The return value is always the visibility
    // before the call.
    if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE) {
        bool wasMinimized = node->style & WS_MINIMIZE;
        node->style |= WS_MINIMIZE | WS_VISIBLE;
        if (backend) {
            if (!wasVisible) backend->ShowSurface(hwnd, true);
            backend->MinimizeSurface(hwnd);
        }
        if (!wasVisible) ::SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        // Node is looked up again because the WM_SHOWWINDOW handler may have destroyed the window.
        if (!wasMinimized && Node(hwnd)) ::SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        if (Node(hwnd) && GetActiveWindow() == hwnd) SetActiveWindow(nullptr);
        return wasVisible;
    }
    bool restored = false;
    // Only restoring a minimized window counts; it forces the show path even when the window is
    // already visible.
    if ((cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) && (node->style & WS_MINIMIZE)) {
        node->style &= ~WS_MINIMIZE;
        restored = true;
    }
    // Visibility does not change: a top-level window being shown with activation is only activated
    // again.
    if (show == static_cast<bool>(wasVisible) && !restored) {
        if (show && activate && !node->parent) SetActiveWindow(hwnd);
        return wasVisible;
    }
    if (!show) {
        ::SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
        if (!(node = Node(hwnd))) return wasVisible;
        // Done before WS_VISIBLE is cleared, and only while the parent is showing, so the parent
        // repaints the area the window leaves.
        if (node->parent && ::IsWindowVisible(node->parent)) InvalidateArea(hwnd, nullptr, true, true);
        node->style &= ~WS_VISIBLE;
        if (backend) backend->ShowSurface(hwnd, false);
        HWND focus = GetFocus();
        if (focus == hwnd || IsChild(hwnd, focus)) {
            // Focus cannot stay in a hidden window: it goes back to the top-level window.
            ::SetFocus(node->parent ? TopLevelOf(hwnd) : nullptr);
        }
        if (!node->parent && GetActiveWindow() == hwnd) SetActiveWindow(nullptr);
        return wasVisible;
    }
    if (!wasVisible) ::SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if (!(node = Node(hwnd))) return wasVisible;
    node->style |= WS_VISIBLE;
    if (backend) {
        backend->ShowSurface(hwnd, true);
        // Icons set earlier reach the backend here, once the surface is shown.
        if (node->bigIcon || node->smallIcon) ApplySurfaceIcon(hwnd);
    }
    InvalidateArea(hwnd, nullptr, true, true);
    // The size sent is the window rectangle's, which for a top-level window equals its client size
    // since its border is 0.
    if (restored) ::SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                                MAKELPARAM(static_cast<WORD>(node->rect.Width()), static_cast<WORD>(node->rect.Height())));
    if (activate && !node->parent && Node(hwnd)) SetActiveWindow(hwnd);
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
    WindowNode* node = Node(hwnd);
    if (!node) return FALSE;
    // Visible only when the window and every ancestor carry WS_VISIBLE; owners do not count.
    for (; node; node = Node(node->parent))
        if (!(node->style & WS_VISIBLE)) return FALSE;
    return TRUE;
}

BOOL IsIconic(HWND hwnd) {
    WindowNode* node = Node(hwnd);
    return node && (node->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    WindowNode* node = Node(hwnd);
    if (!node) return FALSE;
    BOOL wasDisabled = (node->style & WS_DISABLED) ? TRUE : FALSE;
    // Returns whether the window was disabled before; asking for the current state returns early
    // and sends no WM_ENABLE.
    if (static_cast<bool>(enable) == !wasDisabled) return wasDisabled;
    if (enable) {
        node->style &= ~WS_DISABLED;
    } else {
        node->style |= WS_DISABLED;
        // A disabled window keeps neither the keyboard nor the mouse.
        HWND focus = GetFocus();
        if (focus == hwnd || IsChild(hwnd, focus)) ::SetFocus(nullptr);
        HWND capture = GetCapture();
        if (capture == hwnd || IsChild(hwnd, capture)) ReleaseCapture();
    }
    ::SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    WindowNode* node = Node(hwnd);
    return node && !(node->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
    WindowNode* node = Node(parent);
    if (!node) return nullptr;
    RECT client;
    ::GetClientRect(parent, &client);
    // point is in parent's client coordinates; outside the client area gives null, and inside but
    // on no child gives parent.
    if (!Contains(client, point)) return nullptr;
    return HitTestChildren(parent, point);
}

HWND WindowFromPoint(POINT point) {
    // A copy, so moving topmost windows first leaves the real z-order untouched.
    std::vector<HWND> tops = WindowTable::Instance().TopLevels();
    // Topmost windows first, then the others, each in z-order.
    std::stable_partition(tops.begin(), tops.end(),
                          [](HWND h) { return Node(h) && (Node(h)->exStyle & WS_EX_TOPMOST); });
    for (HWND top : tops) {
        WindowNode* node = Node(top);
        // Hidden and minimized top-level windows are skipped.
        if (!node || !(node->style & WS_VISIBLE) || (node->style & WS_MINIMIZE)) continue;
        if (!Contains(node->rect, point)) continue;
        // A top-level window has no frame, so its rectangle's left-top is its client origin.
        POINT local{point.x - node->rect.left, point.y - node->rect.top};
        return HitTestChildren(top, local);
    }
    return nullptr;
}

// CWnd members that are thin calls on the handle.

void CWnd::GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::ClientToScreen(POINT* point) const { ::ClientToScreen(m_hWnd, point); }
// A RECT is two POINTs, left-top and right-bottom, so mapping 2 points converts the whole
// rectangle.
void CWnd::ClientToScreen(RECT* rect) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(rect), 2); }
void CWnd::ScreenToClient(POINT* point) const { ::ScreenToClient(m_hWnd, point); }
void CWnd::ScreenToClient(RECT* rect) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rect), 2); }
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) { ::MoveWindow(m_hWnd, x, y, width, height, repaint); }
void CWnd::MoveWindow(const RECT& r, BOOL repaint) { ::MoveWindow(m_hWnd, r.left, r.top, r.Width(), r.Height(), repaint); }
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}
BOOL CWnd::ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
    WindowNode* node = Node(m_hWnd);
    if (!node) return FALSE;
    DWORD style = (node->style & ~remove) | add;
    // Returns FALSE and does nothing when the bits already match; with swpFlags 0 the style
    // changes without any repaint, while SWP_FRAMECHANGED makes SetWindowPos repaint with the new
    // border.
    if (style == node->style) return FALSE;
    node->style = style;
    if (swpFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, swpFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
    WindowNode* node = Node(m_hWnd);
    if (!node) return FALSE;
    DWORD style = (node->exStyle & ~remove) | add;
    if (style == node->exStyle) return FALSE;
    node->exStyle = style;
    if (swpFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, swpFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    WindowNode* node = Node(m_hWnd);
    if (!node) return;
    RECT area;
    // A child centres in its parent's client area; a top-level window centres on the given window
    // or its owner when that is visible, else on the screen.
    HWND around = alternateOwner ? alternateOwner->m_hWnd : ::GetParent(m_hWnd);
    if (node->parent) {
        ::GetClientRect(node->parent, &area);
    } else if (around && ::IsWindowVisible(around)) {
        ::GetWindowRect(around, &area);
    } else {
        SIZE screen = GetBackend() ? GetBackend()->ScreenSize() : SIZE{1280, 1024};
        area = RECT{0, 0, screen.cx, screen.cy};
    }
    // A window larger than the area gets an offset before it: 500 wide in an area 400 wide gives
    // left = area.left - 50.
    int w = node->rect.Width(), h = node->rect.Height();
    ::SetWindowPos(m_hWnd, nullptr, area.left + (area.Width() - w) / 2, area.top + (area.Height() - h) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
