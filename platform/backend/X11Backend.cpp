/*
 * Shows the toolkit's top-level windows as X11 windows through Xlib and turns X events back into
 * toolkit input. Open connects and accepts only a 24- or 32-bit TrueColor visual with red in the
 * high byte and blue in the low byte. It then interns the atoms and registers ProcessEvents with
 * the event loop, both as the connection's descriptor source and as the idle hook. Each toolkit
 * window gets a Surface in Impl, created by ShowSurface, and byWindow gives the reverse lookup
 * that events need. Present copies backing-store pixels into a shared-memory image, or points a
 * plain XImage at them for one XPutImage.
 */
#include "platform/backend/X11Backend.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/ui/EventLoop.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"

namespace qm::ui {

namespace {

// The image is kept between presents while the size matches, and shmAttached tells FreeImage how
// its memory was obtained.
struct Surface {
    ::Window window = 0;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shmAttached = false;
    int width = 0;
    int height = 0;
    bool mapped = false;
};

// A global, because an Xlib error handler receives no user pointer; it is set during the
// synchronised attach in EnsureImage.
bool g_shmError = false;
int CatchShmError(Display*, XErrorEvent*) {
    g_shmError = true;
    return 0;
}

// Lower- and upper-case letters both map to 'A'..'Z', e.g. XK_b gives 'B'; Latin letter and digit
// keysyms already equal their ASCII codes, which the VK codes share. Any other keysym gives 0.
UINT VirtualKey(KeySym sym) {
    if (sym >= XK_a && sym <= XK_z) return static_cast<UINT>('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z) return static_cast<UINT>(sym);
    if (sym >= XK_0 && sym <= XK_9) return static_cast<UINT>(sym);
    // Offsets from F1, e.g. XK_F3 gives VK_F1 + 2.
    if (sym >= XK_F1 && sym <= XK_F12) return static_cast<UINT>(VK_F1 + (sym - XK_F1));
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<UINT>(VK_NUMPAD0 + (sym - XK_KP_0));
    switch (sym) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    // Shift+Tab arrives as ISO_Left_Tab, so it becomes VK_TAB with Shift still held.
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_End: return VK_END;
    case XK_Home: return VK_HOME;
    case XK_Left: return VK_LEFT;
    case XK_Up: return VK_UP;
    case XK_Right: return VK_RIGHT;
    case XK_Down: return VK_DOWN;
    case XK_Insert: return VK_INSERT;
    case XK_Delete: return VK_DELETE;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return VK_MENU;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Divide: return VK_DIVIDE;
    default: return 0;
    }
}

// Cursor ids without a case here fall back to the plain arrow.
unsigned int ShapeForCursor(UINT_PTR cursor) {
    switch (cursor) {
    case IDC_CROSS: return XC_crosshair;
    case IDC_WAIT: return XC_watch;
    case IDC_IBEAM: return XC_xterm;
    case IDC_HAND: return XC_hand2;
    case IDC_SIZEALL: return XC_fleur;
    default: return XC_left_ptr;
    }
}

}  // namespace

struct X11Backend::Impl {
    Display* display = nullptr;
    int screen = 0;
    Visual* visual = nullptr;
    int depth = 24;
    GC gc = nullptr;
    bool shm = false;
    // Interned once in Open; wmProtocols and wmDelete identify close requests, and the other three
    // name the title and icon properties.
    Atom wmProtocols = 0, wmDelete = 0, netWmName = 0, utf8 = 0, netWmIcon = 0;
    // surfaces is keyed by toolkit handle and byWindow by X window; both are filled and emptied
    // together.
    std::map<HWND, Surface> surfaces;
    std::map<::Window, HWND> byWindow;
    // One font cursor per shape, created on first use and freed in Close.
    std::map<unsigned int, Cursor> cursors;
    Cursor current = 0;
    EventLoop::SourceId source = 0;

    void FreeImage(Surface& s) {
        if (!s.image) return;
        // The server detaches before the image is destroyed and the local mapping removed, so the
        // server stops using the segment first.
        if (s.shmAttached) {
            XShmDetach(display, &s.shm);
            XDestroyImage(s.image);
            shmdt(s.shm.shmaddr);
            s.shmAttached = false;
        } else {
            // XDestroyImage frees an image's data, so the pointer is cleared first to leave the
            // store's memory alone.
            s.image->data = nullptr;  // the pixels belong to the backing store
            XDestroyImage(s.image);
        }
        s.image = nullptr;
    }

    // An image of the surface's size; through shared memory when the server allows.
    bool EnsureImage(Surface& s, int width, int height) {
        // Reused as long as the size is unchanged; any other size frees and rebuilds it.
        if (s.image && s.width == width && s.height == height) return true;
        FreeImage(s);
        s.width = width;
        s.height = height;
        if (shm) {
            s.image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &s.shm,
                                      static_cast<unsigned>(width), static_cast<unsigned>(height));
            if (s.image) {
                // The segment holds bytes_per_line times height bytes; at 4 bytes a pixel, 800 by
                // 600 gives 1,920,000.
                s.shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(s.image->bytes_per_line) * height, IPC_CREAT | 0600);
                if (s.shm.shmid >= 0) {
                    s.shm.shmaddr = s.image->data = static_cast<char*>(shmat(s.shm.shmid, nullptr, 0));
                    s.shm.readOnly = False;
                    g_shmError = false;
                    // Attach errors come back later from the server; a temporary handler plus
                    // XSync makes any error arrive and be recorded before the check below.
                    auto old = XSetErrorHandler(CatchShmError);
                    XShmAttach(display, &s.shm);
                    XSync(display, False);
                    XSetErrorHandler(old);
                    // Marks the segment for removal now, so it goes away once both sides have
                    // detached, even if the process ends without detaching.
                    shmctl(s.shm.shmid, IPC_RMID, nullptr);  // freed once both sides detach
                    if (!g_shmError) {
                        s.shmAttached = true;
                        return true;
                    }
                    shmdt(s.shm.shmaddr);
                }
                XDestroyImage(s.image);
                s.image = nullptr;
            }
            // Turns shared memory off for every surface after one failure, then falls through to a
            // plain image.
            shm = false;  // a server that refuses once (remote display) refuses always
        }
        // Created with no data: Present points it at the store's pixels for each put, at 32 bits a
        // pixel and width * 4 bytes a row.
        s.image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
        return s.image != nullptr;
    }
};

X11Backend::X11Backend() : m_impl(std::make_unique<Impl>()) {}

X11Backend::~X11Backend() { Close(); }

bool X11Backend::Open(const char* displayName, std::string* error) {
    Close();
    Impl& x = *m_impl;
    x.display = XOpenDisplay(displayName);
    if (!x.display) {
        if (error) *error = std::string("cannot open X display ") + (displayName ? displayName : "(DISPLAY not set)");
        return false;
    }
    x.screen = DefaultScreen(x.display);
    x.visual = DefaultVisual(x.display, x.screen);
    x.depth = DefaultDepth(x.display, x.screen);
    // These masks match 0x00RRGGBB pixels, so store memory can go to the server without
    // conversion; any other visual fails Open.
    if (x.visual->c_class != TrueColor || x.visual->red_mask != 0xFF0000 || x.visual->blue_mask != 0xFF ||
        (x.depth != 24 && x.depth != 32)) {
        if (error) *error = "the X display has no 24-bit TrueColor visual";
        XCloseDisplay(x.display);
        x.display = nullptr;
        return false;
    }
    x.gc = DefaultGC(x.display, x.screen);
    int major = 0, minor = 0;
    Bool pixmaps = False;
    // Only tells whether the extension exists; EnsureImage still tests each attach.
    x.shm = XShmQueryVersion(x.display, &major, &minor, &pixmaps) == True;
    // One round trip for all the atoms: start-up time is mostly waiting for the server.
    char* names[] = {const_cast<char*>("WM_PROTOCOLS"), const_cast<char*>("WM_DELETE_WINDOW"),
                     const_cast<char*>("_NET_WM_NAME"), const_cast<char*>("UTF8_STRING"),
                     const_cast<char*>("_NET_WM_ICON")};
    Atom atoms[5] = {};
    XInternAtoms(x.display, names, 5, False, atoms);
    x.wmProtocols = atoms[0];
    x.wmDelete = atoms[1];
    x.netWmName = atoms[2];
    x.utf8 = atoms[3];
    x.netWmIcon = atoms[4];
    // Events that arrive on the socket wake the loop through this descriptor.
    x.source = EventLoop::Instance().AddFdSource(ConnectionNumber(x.display), [this] { ProcessEvents(); });
    // Events Xlib has already read off the connection leave nothing readable behind: look at
    // them before every sleep.
    EventLoop::Instance().SetIdleHook([this] { return ProcessEvents(); });
    // Open fails before registering, so a failed Open leaves no source or hook behind.
    return true;
}

void X11Backend::Close() {
    Impl& x = *m_impl;
    if (!x.display) return;
    // The source and hook go first, so ProcessEvents can't run against a display that is closing.
    EventLoop::Instance().RemoveFdSource(x.source);
    EventLoop::Instance().SetIdleHook(nullptr);
    // Images and windows are freed before the connection they belong to is closed.
    for (auto& [hwnd, s] : x.surfaces) {
        x.FreeImage(s);
        if (s.window) XDestroyWindow(x.display, s.window);
    }
    x.surfaces.clear();
    x.byWindow.clear();
    for (auto& [shape, cursor] : x.cursors) XFreeCursor(x.display, cursor);
    x.cursors.clear();
    XCloseDisplay(x.display);
    x.display = nullptr;
}

bool X11Backend::IsOpen() const { return m_impl->display != nullptr; }
bool X11Backend::UsesShm() const { return m_impl->shm; }

void X11Backend::ShowSurface(HWND top, bool show) {
    Impl& x = *m_impl;
    if (!x.display) return;
    Surface& s = x.surfaces[top];
    // The X window is created only on the first show; hiding a window that was never shown returns
    // at once, leaving an empty map entry.
    if (!s.window) {
        if (!show) return;
        RECT r;
        GetWindowRect(top, &r);
        XSetWindowAttributes attrs{};
        // No background pixmap, so the server never clears exposed areas; Present repaints them
        // from the store.
        attrs.background_pixmap = None;  // never cleared by the server: we always have the pixels
        attrs.bit_gravity = NorthWestGravity;
        attrs.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                           PointerMotionMask | StructureNotifyMask | FocusChangeMask;
        DWORD style = static_cast<DWORD>(GetWindowLongPtr(top, GWL_STYLE));
        // An uncaptioned popup is override-redirect, so the window manager neither frames nor
        // places it.
        attrs.override_redirect = (style & WS_POPUP) && !(style & WS_CAPTION) ? True : False;
        // X rejects zero sizes, so each side is clamped to at least 1.
        s.window = XCreateWindow(x.display, RootWindow(x.display, x.screen), r.left, r.top,
                                 static_cast<unsigned>(std::max<LONG>(r.Width(), 1)),
                                 static_cast<unsigned>(std::max<LONG>(r.Height(), 1)), 0, CopyFromParent,
                                 InputOutput, CopyFromParent,
                                 CWBackPixmap | CWBitGravity | CWEventMask | CWOverrideRedirect, &attrs);
        x.byWindow[s.window] = top;
        // Asks for WM_DELETE_WINDOW, so the close button comes back as a ClientMessage handled in
        // ProcessEvents.
        XSetWMProtocols(x.display, s.window, &x.wmDelete, 1);
        XSizeHints* hints = XAllocSizeHints();
        // USPosition asks the window manager to keep the position taken from the toolkit window.
        hints->flags = USPosition | PPosition;
        hints->x = r.left;
        hints->y = r.top;
        if (!(style & WS_THICKFRAME)) {
            // Fixed-size dialogs stay the size their templates give them.
            hints->flags |= PMinSize | PMaxSize;
            hints->min_width = hints->max_width = r.Width();
            hints->min_height = hints->max_height = r.Height();
        }
        XSetWMNormalHints(x.display, s.window, hints);
        XFree(hints);
        // Marked transient only if the owner already has its own X window.
        if (HWND owner = GetWindow(top, GW_OWNER))
            if (auto it = x.surfaces.find(owner); it != x.surfaces.end() && it->second.window)
                XSetTransientForHint(x.display, s.window, it->second.window);
        char title[512];
        SendMessage(top, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title));
        // The lookup in SetSurfaceTitle finds the window now that s.window is set.
        SetSurfaceTitle(top, title);
        // New windows take the cursor last chosen by SetCursorShape.
        if (x.current) XDefineCursor(x.display, s.window, x.current);
    }
    // mapped keeps map and unmap from being sent twice.
    if (show && !s.mapped) XMapRaised(x.display, s.window);
    if (!show && s.mapped) XUnmapWindow(x.display, s.window);
    s.mapped = show;
    XFlush(x.display);
}

void X11Backend::DestroySurface(HWND top) {
    Impl& x = *m_impl;
    auto it = x.surfaces.find(top);
    if (it == x.surfaces.end()) return;
    x.FreeImage(it->second);
    // After Close the display is gone, so only the map entry is removed.
    if (it->second.window && x.display) {
        x.byWindow.erase(it->second.window);
        XDestroyWindow(x.display, it->second.window);
        XFlush(x.display);
    }
    x.surfaces.erase(it);
}

void X11Backend::MoveSurface(HWND top, const RECT& r) {
    Impl& x = *m_impl;
    auto it = x.surfaces.find(top);
    if (!x.display || it == x.surfaces.end() || !it->second.window) return;
    // Clamped as at creation.
    XMoveResizeWindow(x.display, it->second.window, r.left, r.top, static_cast<unsigned>(std::max<LONG>(r.Width(), 1)),
                      static_cast<unsigned>(std::max<LONG>(r.Height(), 1)));
    XFlush(x.display);
}

void X11Backend::SetSurfaceTitle(HWND top, const std::string& title) {
    Impl& x = *m_impl;
    auto it = x.surfaces.find(top);
    if (!x.display || it == x.surfaces.end() || !it->second.window) return;
    // Sets the legacy name and the UTF-8 _NET_WM_NAME, so window managers reading either see the
    // title.
    XStoreName(x.display, it->second.window, title.c_str());
    XChangeProperty(x.display, it->second.window, x.netWmName, x.utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XFlush(x.display);
}

void X11Backend::MinimizeSurface(HWND top) {
    Impl& x = *m_impl;
    auto it = x.surfaces.find(top);
    if (!x.display || it == x.surfaces.end() || !it->second.window) return;
    XIconifyWindow(x.display, it->second.window, x.screen);
    XFlush(x.display);
}

void X11Backend::SetSurfaceIcon(HWND top, const PixelView* icon) {
    Impl& x = *m_impl;
    auto it = x.surfaces.find(top);
    if (!x.display || it == x.surfaces.end() || !it->second.window) return;
    // No icon, or one with no pixels, removes the property.
    if (!icon || !icon->pixels) {
        XDeleteProperty(x.display, it->second.window, x.netWmIcon);
        return;
    }
    // _NET_WM_ICON: width, height, then ARGB pixels, each in a long.
    std::vector<unsigned long> data;
    data.push_back(static_cast<unsigned long>(icon->width));
    data.push_back(static_cast<unsigned long>(icon->height));
    for (int y = 0; y < icon->height; ++y)
        for (int px = 0; px < icon->width; ++px) data.push_back(icon->pixels[y * icon->stride + px]);
    XChangeProperty(x.display, it->second.window, x.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    XFlush(x.display);
}

void X11Backend::Present(HWND top, const PixelView& store, const RECT& area) {
    Impl& x = *m_impl;
    auto it = x.surfaces.find(top);
    if (!x.display || it == x.surfaces.end() || !it->second.window || !store.pixels) return;
    Surface& s = it->second;
    if (!x.EnsureImage(s, store.width, store.height)) return;
    // Clips the area to the store, e.g. (-5,10)-(900,50) on an 800-wide store becomes
    // (0,10)-(800,50).
    RECT r{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0), std::min<LONG>(area.right, store.width),
           std::min<LONG>(area.bottom, store.height)};
    // An empty or fully clipped area sends nothing.
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (s.shmAttached) {
        // store.stride counts pixels while bytes_per_line counts bytes, so the rows can differ in
        // width.
        for (LONG y = r.top; y < r.bottom; ++y)
            std::memcpy(s.image->data + y * s.image->bytes_per_line + r.left * 4, store.pixels + y * store.stride + r.left,
                        static_cast<std::size_t>(r.Width()) * 4);
        // The last argument asks for no completion event.
        XShmPutImage(x.display, s.window, x.gc, s.image, r.left, r.top, r.left, r.top, static_cast<unsigned>(r.Width()),
                     static_cast<unsigned>(r.Height()), False);
    } else {
        // Borrows the store's pixels for this one put; stride in pixels times 4 gives bytes a row.
        s.image->data = reinterpret_cast<char*>(const_cast<std::uint32_t*>(store.pixels));
        s.image->bytes_per_line = store.stride * 4;
        XPutImage(x.display, s.window, x.gc, s.image, r.left, r.top, r.left, r.top, static_cast<unsigned>(r.Width()),
                  static_cast<unsigned>(r.Height()));
        // Cleared again at once, so FreeImage never finds store memory in the image.
        s.image->data = nullptr;
    }
    XFlush(x.display);
    // Counts only puts that reached the server, not early returns.
    ++m_presents;
}

void X11Backend::SetCursorShape(UINT_PTR cursor) {
    Impl& x = *m_impl;
    if (!x.display) return;
    unsigned int shape = ShapeForCursor(cursor);
    auto it = x.cursors.find(shape);
    // Created once per shape and cached.
    if (it == x.cursors.end()) it = x.cursors.emplace(shape, XCreateFontCursor(x.display, shape)).first;
    x.current = it->second;
    // Applied to every existing window; windows made later get it in ShowSurface.
    for (auto& [hwnd, s] : x.surfaces)
        if (s.window) XDefineCursor(x.display, s.window, x.current);
    XFlush(x.display);
}

SIZE X11Backend::ScreenSize() const {
    const Impl& x = *m_impl;
    // Without a display the size is fixed, the same as the headless backend.
    if (!x.display) return SIZE{1280, 1024};
    return SIZE{DisplayWidth(x.display, x.screen), DisplayHeight(x.display, x.screen)};
}

void X11Backend::Sync() {
    if (m_impl->display) XSync(m_impl->display, False);
}

// 0 for a handle with no surface.
unsigned long X11Backend::NativeWindow(HWND top) const {
    auto it = m_impl->surfaces.find(top);
    return it == m_impl->surfaces.end() ? 0 : it->second.window;
}

int X11Backend::ProcessEvents() {
    Impl& x = *m_impl;
    if (!x.display) return 0;
    int handled = 0;
    // Drains everything Xlib holds, read or queued, and returns the count handled, which the idle
    // hook reports.
    while (XPending(x.display) > 0) {
        XEvent ev;
        XNextEvent(x.display, &ev);
        auto found = x.byWindow.find(ev.xany.window);
        // Events for X windows not in byWindow, or whose toolkit window is gone, are dropped and
        // not counted.
        if (found == x.byWindow.end()) continue;
        HWND top = found->second;
        if (!IsWindow(top)) continue;
        ++handled;
        switch (ev.type) {
        case Expose: {
            RECT r{ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width, ev.xexpose.y + ev.xexpose.height};
            input::SurfaceExposed(top, r);
            break;
        }
        case ConfigureNotify: {
            // Window managers report positions relative to their frame; ask for the real one.
            int rx = 0, ry = 0;
            ::Window child;
            XTranslateCoordinates(x.display, ev.xconfigure.window, RootWindow(x.display, x.screen), 0, 0, &rx, &ry, &child);
            input::SurfaceConfigured(top, RECT{rx, ry, rx + ev.xconfigure.width, ry + ev.xconfigure.height});
            break;
        }
        case MotionNotify: {
            // Only the latest position of a burst of motion matters.
            XEvent next;
            while (XCheckTypedWindowEvent(x.display, ev.xmotion.window, MotionNotify, &next)) ev = next;
            input::MouseMove(top, POINT{ev.xmotion.x, ev.xmotion.y});
            break;
        }
        case ButtonPress:
        case ButtonRelease: {
            POINT p{ev.xbutton.x, ev.xbutton.y};
            bool down = ev.type == ButtonPress;
            switch (ev.xbutton.button) {
            case Button1: input::MouseButton(top, p, input::Button::Left, down); break;
            case Button2: input::MouseButton(top, p, input::Button::Middle, down); break;
            case Button3: input::MouseButton(top, p, input::Button::Right, down); break;
            // Buttons 4 and 5 are wheel steps; only the press counts, e.g. one notch up gives
            // +WHEEL_DELTA and its release nothing.
            case Button4:
                if (down) input::MouseWheel(top, p, WHEEL_DELTA);
                break;
            case Button5:
                if (down) input::MouseWheel(top, p, -WHEEL_DELTA);
                break;
            default: break;
            }
            break;
        }
        case KeyPress:
        case KeyRelease: {
            char text[16] = {};
            KeySym sym = NoSymbol;
            // One byte is kept free so the text stays terminated.
            int n = XLookupString(&ev.xkey, text, sizeof text - 1, &sym, nullptr);
            UINT vk = VirtualKey(sym);
            // A keysym with no VK code sends no key event but can still produce characters below.
            if (vk) input::Key(vk, ev.type == KeyPress);
            // Characters come only on press without Ctrl: printable bytes plus return, tab, escape
            // and backspace, the same set UiHarness::Key produces.
            if (ev.type == KeyPress && !(ev.xkey.state & ControlMask))
                for (int i = 0; i < n; ++i)
                    if (static_cast<unsigned char>(text[i]) >= 0x20 || text[i] == '\r' || text[i] == '\t' ||
                        text[i] == 0x1B || text[i] == 8)
                        input::Char(static_cast<unsigned char>(text[i]));
            break;
        }
        case ClientMessage:
            // Only the WM_DELETE_WINDOW protocol message turns into a close request.
            if (static_cast<Atom>(ev.xclient.message_type) == x.wmProtocols &&
                static_cast<Atom>(ev.xclient.data.l[0]) == x.wmDelete)
                input::CloseRequest(top);
            break;
        case FocusIn:
        case FocusOut:
            // Focus in and out go to the toolkit as a flag on the top-level window.
            input::SurfaceFocus(top, ev.type == FocusIn);
            break;
        default:
            break;
        }
    }
    return handled;
}

}  // namespace qm::ui
