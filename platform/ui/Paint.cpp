// Invalidation and the paint cycle. Each top-level window keeps the box of what is dirty in its
// client area; once per loop pass every visible window that meets the box is painted into the
// top-level window's backing store, parents before children, siblings bottom to top, each
// clipped to its visible part of the box. Then the backend shows the box.

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/ui/Backend.h"
#include "platform/ui/Input.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTable.h"

namespace qm::ui {

namespace {

// Returns the overlap of two boxes, or the all-zero box when there is none; {0,0,50,50} and
// {40,40,100,100} give {40,40,50,50}, and boxes that only touch at an edge give an empty result.
RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return RECT{};
    return r;
}

// A box with no width or no height is empty, so inverted boxes count as empty too.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Gives the smallest box covering both, ignoring an empty side so it does not pull the result
// towards the origin: an empty dirty box joined with {5,5,10,10} stays {5,5,10,10}.
RECT Union(const RECT& a, const RECT& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT Offset(RECT r, LONG dx, LONG dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

// Per top-level window: the pending dirty box in its client coordinates and the pixels a paint
// pass draws into.
struct TopPaint {
    RECT dirty;
    BackingStore store;
};

struct PaintState {
    std::unordered_map<HWND, TopPaint> tops;
    std::unordered_map<HWND, bool> eraseRequested;  // windows invalidated themselves: with erase?
    std::vector<std::unique_ptr<PaintContextInfo>> stack;  // the windows being painted now
    // The window given to LockWindowUpdate; while set, PaintTop skips its whole top-level window,
    // which keeps its dirty box.
    HWND locked = nullptr;
    // Counts only passes that painted a non-empty box.
    std::uint64_t passes = 0;
};

// A single process-wide state created on first use and shared by every function here without any
// locking.
PaintState& State() {
    static PaintState state;
    return state;
}

// A top-level window's store is its client area, so its origin is (0,0); a child's origin is its
// window rect in the top-level window moved in by its border, e.g. left 30, top 40 with a 2-pixel
// border gives (32,42).
POINT ClientOriginInTop(HWND hwnd) {
    WindowNode* node = Node(hwnd);
    if (!node || !node->parent) return POINT{};
    RECT r = RectInTopLevel(hwnd);
    int b = BorderWidth(*node);
    return POINT{r.left + b, r.top + b};
}

// True when the window or any ancestor has redraw off; InvalidateArea then drops the request.
bool RedrawSuppressed(HWND hwnd) {
    for (WindowNode* node = Node(hwnd); node; node = Node(node->parent))
        if (node->redrawOff) return true;
    return false;
}

// Paints one window and then its subtree, limited to box in top-level client coordinates. A hidden
// window, or one whose visible part misses the box, is skipped together with its children.
void PaintWindow(HWND hwnd, const RECT& box) {
    WindowNode* node = Node(hwnd);
    if (!node || !(node->style & WS_VISIBLE)) return;
    RECT visible = Intersect(VisibleRectInTopLevel(hwnd), box);
    if (Empty(visible)) return;
    PaintState& s = State();

    // The frame comes first so the client paint lands over it; the handler may destroy the window,
    // so the node is looked up again.
    if (node->parent && BorderWidth(*node) > 0) ::SendMessage(hwnd, WM_NCPAINT, 1, 0);
    if (!(node = Node(hwnd))) return;

    // The context tells CurrentPaint and BeginPaint where the client origin lies and which part of
    // the store may be drawn: the visible part of the box cut down to the client area.
    auto ctx = std::make_unique<PaintContextInfo>();
    ctx->hwnd = hwnd;
    ctx->originInTop = ClientOriginInTop(hwnd);
    RECT client;
    ::GetClientRect(hwnd, &client);
    ctx->clipInTop = Intersect(visible, Offset(client, ctx->originInTop.x, ctx->originInTop.y));
    auto it = s.eraseRequested.find(hwnd);
    // A window repainted because something around it changed is erased first; one that asked
    // for a repaint without erasing is not.
    ctx->erase = it == s.eraseRequested.end() ? true : it->second;
    // The request is consumed even when the clip turns out empty, so a later paint without a new
    // request falls back to erasing.
    if (it != s.eraseRequested.end()) s.eraseRequested.erase(it);
    // A window whose client area lies outside the box, with only its frame dirty, gets no
    // WM_PAINT, yet its children are still visited.
    if (!Empty(ctx->clipInTop)) {
        s.stack.push_back(std::move(ctx));
        ::SendMessage(hwnd, WM_PAINT, 0, 0);
        // Popped right after the handler, so CurrentPaint stops finding this window once its
        // WM_PAINT is over.
        s.stack.pop_back();
    }
    if (!(node = Node(hwnd))) return;
    // Copied because painting can create or destroy children; walking from the end paints the last
    // entry first, so the first entry ends up drawn on top.
    std::vector<HWND> children = node->children;
    for (auto c = children.rbegin(); c != children.rend(); ++c) PaintWindow(*c, box);
}

// Runs one pass for a top-level window and returns 1 if it painted, else 0. Hidden, minimized or
// locked windows return early and keep their dirty box for a later pass.
int PaintTop(HWND top) {
    PaintState& s = State();
    auto it = s.tops.find(top);
    if (it == s.tops.end() || Empty(it->second.dirty)) return 0;
    WindowNode* node = Node(top);
    if (!node || !(node->style & WS_VISIBLE) || (node->style & WS_MINIMIZE)) return 0;
    if (s.locked && TopLevelOf(s.locked) == top) return 0;  // painted when unlocked
    RECT client;
    ::GetClientRect(top, &client);
    TopPaint& tp = it->second;
    // A size change makes the old pixels useless, so the store is recreated and the whole client
    // area becomes dirty: resizing to 640x480 paints {0,0,640,480} whatever was dirty before.
    if (tp.store.Width() != client.right || tp.store.Height() != client.bottom) {
        tp.store.Resize(client.right, client.bottom);
        tp.dirty = client;
    }
    RECT box = Intersect(tp.dirty, client);
    // Cleared before painting, so invalidations made by paint handlers collect for the next pass
    // instead of being lost.
    tp.dirty = RECT{};
    if (Empty(box)) return 0;
    ++s.passes;
    PaintWindow(top, box);
    // The window, and with it its entry, can be destroyed while painting, so both are checked
    // again before the store is shown.
    if (Backend* backend = GetBackend(); backend && IsWindow(top))
        if (auto found = s.tops.find(top); found != s.tops.end())
            backend->Present(top, found->second.store.View(), box);
    return 1;
}

}  // namespace

// A non-positive size frees the bitmap and leaves Width() at 0, which GetBackingStore and
// PrepareWindowDC treat as no store.
void BackingStore::Resize(int width, int height) {
    if (width <= 0 || height <= 0)
        m_bitmap.DeleteObject();
    else
        m_bitmap.CreateBitmap(width, height);
}

PixelView BackingStore::View() const {
    return PixelView{m_bitmap.Bits(), m_bitmap.Width(), m_bitmap.Height(), m_bitmap.Width()};
}

// rect is in the window's client coordinates; without it the client area is used, or the whole
// window when includeFrame is set. The area is cut to what is visible, so invalidating a covered
// or clipped part does nothing.
void InvalidateArea(HWND hwnd, const RECT* rect, bool erase, bool includeFrame) {
    WindowNode* node = Node(hwnd);
    if (!node || !::IsWindowVisible(hwnd) || RedrawSuppressed(hwnd)) return;
    HWND top = TopLevelOf(hwnd);
    RECT area;
    if (rect) {
        POINT origin = ClientOriginInTop(hwnd);
        area = Offset(*rect, origin.x, origin.y);
    } else if (includeFrame) {
        area = RectInTopLevel(hwnd);
    } else {
        RECT client;
        ::GetClientRect(hwnd, &client);
        POINT origin = ClientOriginInTop(hwnd);
        area = Offset(client, origin.x, origin.y);
    }
    area = Intersect(area, VisibleRectInTopLevel(hwnd));
    if (Empty(area)) return;
    PaintState& s = State();
    // The entry is created on first invalidation; its store has no bitmap until PaintTop sizes it.
    TopPaint& tp = s.tops[top];
    tp.dirty = Union(tp.dirty, area);
    // Erase requests accumulate until the window is painted: false then true gives true, and true
    // then false stays true.
    auto it = s.eraseRequested.find(hwnd);
    if (it == s.eraseRequested.end())
        s.eraseRequested.emplace(hwnd, erase);
    else
        it->second = it->second || erase;
}

// Removes the handle from both maps and releases a lock it holds; for a top-level window this
// discards its dirty box and backing store.
void ForgetPaintState(HWND hwnd) {
    PaintState& s = State();
    s.tops.erase(hwnd);
    s.eraseRequested.erase(hwnd);
    if (s.locked == hwnd) s.locked = nullptr;
}

// Handles are gathered first because painting can add or remove entries in tops, which would break
// iteration over the map.
int PaintPending() {
    PaintState& s = State();
    if (s.tops.empty()) return 0;
    std::vector<HWND> tops;
    for (const auto& [hwnd, tp] : s.tops)
        if (!Empty(tp.dirty)) tops.push_back(hwnd);
    int painted = 0;
    for (HWND top : tops) painted += PaintTop(top);
    return painted;
}

// An entry whose store has no bitmap yet counts as absent here, while GetBackingStoreForWrite
// returns it anyway.
const BackingStore* GetBackingStore(HWND top) {
    auto it = State().tops.find(top);
    return it == State().tops.end() || it->second.store.Width() == 0 ? nullptr : &it->second.store;
}

BackingStore* GetBackingStoreForWrite(HWND top) {
    auto it = State().tops.find(top);
    return it == State().tops.end() ? nullptr : &it->second.store;
}

std::uint64_t PaintPassCount() { return State().passes; }

// Returning 1 tells BeginPaint the background is erased, so it sets fErase FALSE; no class
// background (a negative index) or no DC returns 0.
LRESULT DefaultEraseBackground(HWND hwnd, CDC* dc) {
    WindowNode* node = Node(hwnd);
    if (!node || node->background < 0 || !dc) return 0;
    return FillBackground(hwnd, dc) ? 1 : 0;
}

// Consumes the pending paint: BeginPaint erases if an erase is due, and nothing else is drawn.
void DefaultPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    if (CWnd* wnd = CWnd::FromHandle(hwnd)) {
        wnd->BeginPaint(&ps);
        wnd->EndPaint(&ps);
    }
}

void DefaultNcPaint(HWND hwnd) { DrawDefaultFrame(hwnd); }

// Searches from the innermost paint, so a window painted again during its own WM_PAINT gets the
// newest context.
PaintContextInfo* CurrentPaint(HWND hwnd) {
    PaintState& s = State();
    for (auto it = s.stack.rbegin(); it != s.stack.rend(); ++it)
        if ((*it)->hwnd == hwnd) return it->get();
    return nullptr;
}

// The clip is a region in store coordinates, while the viewport origin shifts drawing so that
// (0,0) is the window corner or the client corner.
bool PrepareWindowDC(CDC& dc, HWND hwnd, bool client, const RECT* clipInTop) {
    HWND top = TopLevelOf(hwnd);
    auto it = State().tops.find(top);
    if (it == State().tops.end() || it->second.store.Width() == 0) return false;
    dc.SelectObject(&it->second.store.Bitmap());
    RECT area = RectInTopLevel(hwnd);
    POINT origin{area.left, area.top};
    if (client) {
        origin = ClientOriginInTop(hwnd);
        RECT c;
        ::GetClientRect(hwnd, &c);
        area = Offset(c, origin.x, origin.y);
    }
    RECT clip = Intersect(area, VisibleRectInTopLevel(hwnd));
    if (clipInTop) clip = Intersect(clip, *clipInTop);
    CRgn rgn(clip);
    dc.SetSystemClip(&rgn);
    dc.SetViewportOrg(origin);
    if (auto* font = reinterpret_cast<const CFont*>(::SendMessage(hwnd, WM_GETFONT, 0, 0))) dc.SelectObject(*font);
    return true;
}

}  // namespace qm::ui

using namespace qm::ui;

// Returns FALSE only for an invalid handle; a request for a hidden or fully covered area still
// returns TRUE.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!IsWindow(hwnd)) return FALSE;
    InvalidateArea(hwnd, rect, erase != FALSE, false);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    if (!IsWindow(hwnd)) return FALSE;
    // The dirty area is one box per top-level window, so only validating a whole top-level
    // window can take something away from it; smaller validations keep the repaint.
    if (!rect && !GetParent(hwnd)) {
        auto& tops = State().tops;
        if (auto it = tops.find(hwnd); it != tops.end()) it->second.dirty = RECT{};
    }
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) return FALSE;
    PaintTop(TopLevelOf(hwnd));
    return TRUE;
}

// The steps run as invalidate, validate, then update, so RDW_INVALIDATE with RDW_UPDATENOW paints
// the new area at once.
BOOL RedrawWindow(HWND hwnd, const RECT* rect, UINT flags) {
    if (!IsWindow(hwnd)) return FALSE;
    if (flags & RDW_INVALIDATE) InvalidateArea(hwnd, rect, (flags & RDW_ERASE) != 0, (flags & RDW_FRAME) != 0);
    if (flags & RDW_VALIDATE) ValidateRect(hwnd, rect);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(hwnd);
    return TRUE;
}

// A window takes the lock and null releases it. On release the formerly locked window is
// invalidated whole, with frame and erase, so whatever was skipped while it was locked gets
// painted.
BOOL LockWindowUpdate(HWND hwnd) {
    PaintState& s = State();
    if (hwnd) {
        if (s.locked || !IsWindow(hwnd)) return FALSE;  // one lock at a time, as the platform has
        s.locked = hwnd;
        return TRUE;
    }
    HWND was = s.locked;
    s.locked = nullptr;
    if (IsWindow(was)) InvalidateArea(was, nullptr, true, true);
    return TRUE;
}

// The erase argument is ignored. The result is the part of the top-level dirty box inside this
// client area, in client coordinates: with origin (10,20), client {0,0,100,50} and dirty
// {0,0,60,40}, the overlap {10,20,60,40} comes back as {0,0,50,20}.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
    if (!IsWindow(hwnd)) return FALSE;
    auto& tops = State().tops;
    auto it = tops.find(TopLevelOf(hwnd));
    RECT dirty = it == tops.end() ? RECT{} : it->second.dirty;
    POINT origin = ClientOriginInTop(hwnd);
    RECT client;
    ::GetClientRect(hwnd, &client);
    RECT r = Intersect(dirty, Offset(client, origin.x, origin.y));
    if (rect) *rect = Empty(r) ? RECT{} : Offset(r, -origin.x, -origin.y);
    return Empty(r) ? FALSE : TRUE;
}

void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(const RECT* rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }
void CWnd::ValidateRect(const RECT* rect) { ::ValidateRect(m_hWnd, rect); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(const RECT* rect, UINT flags) { return ::RedrawWindow(m_hWnd, rect, flags); }
BOOL CWnd::LockWindowUpdate() { return ::LockWindowUpdate(m_hWnd); }
void CWnd::UnlockWindowUpdate() { ::LockWindowUpdate(nullptr); }

namespace qm::ui::input {

// With a store and a backend the lost area is presented again as it is, clipped to the store size;
// otherwise the whole top-level window is invalidated so the next pass draws it.
void SurfaceExposed(HWND top, const RECT& area) {
    auto& tops = State().tops;
    auto it = tops.find(top);
    Backend* backend = GetBackend();
    if (it == tops.end() || it->second.store.Width() == 0 || !backend) {
        InvalidateArea(top, nullptr, true, true);
        return;
    }
    // What the display lost is still in the backing store: show it again without painting.
    RECT store{0, 0, it->second.store.Width(), it->second.store.Height()};
    RECT r = Intersect(area, store);
    if (!Empty(r)) backend->Present(top, it->second.store.View(), r);
}

}  // namespace qm::ui::input
