// The x11 backend against a real X server: a private Xvfb started for the test. A window is
// mapped and painted, a button in it is clicked through the server, and the window manager's
// close request destroys it.

// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/backend/X11Backend.h"
#include "platform/gfx/GdiTypes.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/EventLoop.h"

namespace qm::ui {
namespace {

std::string FindInPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string full = dir + "/" + name;
        if (!dir.empty() && access(full.c_str(), X_OK) == 0) return full;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

// An X server of our own; it picks a free display number and tells us through -displayfd.
class Xvfb {
public:
    bool Start(const std::string& binary, std::string* error) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        m_pid = fork();
        if (m_pid == 0) {
            // The server goes with the test program however that ends, even by a fatal X error.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 1);
            dup2(devnull, 2);
            std::string fd = std::to_string(fds[1]);
            execl(binary.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (poll(&p, 1, 200) <= 0) continue;
            char c;
            ssize_t n = read(fds[0], &c, 1);
            if (n <= 0) break;
            if (c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            *error = "Xvfb did not report a display";
            return false;
        }
        m_display = ":" + number;
        return true;
    }
    ~Xvfb() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

class ClickHost : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_COMMAND && LOWORD(w) == 42 && HIWORD(w) == BN_CLICKED) ++clicks;
        return CWnd::WindowProc(msg, w, l);
    }
    int clicks = 0;
};

// The peer connection may ask about the window before the backend's connection has flushed its
// creation to the server; such a BadWindow is a "not yet", which PumpUntil retries, not a reason
// for Xlib's default handler to end the test program.
int IgnorePeerErrors(Display*, XErrorEvent*) { return 0; }

bool PumpUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        EventLoop::Instance().PumpOnce(50);
    }
    return true;
}

TEST(X11Smoke, MapsAWindowAndDeliversAClickAndTheCloseBox) {
    std::string binary = FindInPath("Xvfb");
    if (binary.empty()) GTEST_SKIP() << "Xvfb is not installed; the X11 smoke test needs it";
    Xvfb server;
    std::string error;
    ASSERT_TRUE(server.Start(binary, &error)) << error;

    EventLoop::Instance().Reset();
    X11Backend backend;
    ASSERT_TRUE(backend.Open(server.Display().c_str(), &error)) << error;
    SetBackend(&backend);
    Display* peer = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(peer, nullptr);
    auto previousHandler = XSetErrorHandler(IgnorePeerErrors);

    ClickHost host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "Smoke", WS_POPUP | WS_CAPTION | WS_SYSMENU, RECT{50, 60, 350, 260}, nullptr, 0));
    CButton button;
    ASSERT_TRUE(button.Create("Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{100, 80, 200, 110}, &host, 42));
    EventLoop::Instance().SetMainWindow(host.GetSafeHwnd());
    host.ShowWindow(SW_SHOW);
    ::Window native = backend.NativeWindow(host.GetSafeHwnd());
    ASSERT_NE(native, 0u);

    // Mapped and painted: the server shows the button's face inside the button, beside its
    // caption (once the window is viewable and its first exposure was answered from the
    // backing store).
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    unsigned long want = static_cast<unsigned long>(GetRValue(face)) << 16 | GetGValue(face) << 8 | GetBValue(face);
    auto shownPixel = [&]() -> unsigned long {
        XWindowAttributes attrs;
        if (!XGetWindowAttributes(peer, native, &attrs) || attrs.map_state != IsViewable) return ~0ul;
        XImage* shot = XGetImage(peer, native, 106, 85, 1, 1, AllPlanes, ZPixmap);
        if (!shot) return ~0ul;
        unsigned long pixel = XGetPixel(shot, 0, 0) & 0xFFFFFF;
        XDestroyImage(shot);
        return pixel;
    };
    EXPECT_TRUE(PumpUntil([&] { return shownPixel() == want; })) << std::hex << shownPixel();
    EXPECT_GT(backend.PresentCount(), 0);

    // A click at the button, through the server.
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent ev{};
        ev.xbutton.type = type;
        ev.xbutton.display = peer;
        ev.xbutton.window = native;
        ev.xbutton.root = DefaultRootWindow(peer);
        ev.xbutton.x = 150;
        ev.xbutton.y = 95;
        ev.xbutton.button = Button1;
        ev.xbutton.same_screen = True;
        XSendEvent(peer, native, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &ev);
    }
    XFlush(peer);
    EXPECT_TRUE(PumpUntil([&] { return host.clicks == 1; }));

    // The window manager's close box ends the main window and with it the loop.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = native;
    close.xclient.message_type = XInternAtom(peer, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(peer, "WM_DELETE_WINDOW", False));
    XSendEvent(peer, native, False, NoEventMask, &close);
    XFlush(peer);
    EXPECT_TRUE(PumpUntil([&] { return !host.GetSafeHwnd(); }));
    EXPECT_TRUE(EventLoop::Instance().QuitRequested());

    XCloseDisplay(peer);
    XSetErrorHandler(previousHandler);
    SetBackend(nullptr);
    backend.Close();
    EventLoop::Instance().Reset();
}

}  // namespace
}  // namespace qm::ui
