// qmpanel: until the control panel itself lands, this runs the toolkit demonstration.
//   qmpanel --toolkit-demo            the demo dialog in an X11 window
//   qmpanel --screenshot FILE.png     the demo rendered without a display, saved as PNG

#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/ToolkitDemo.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/X11Backend.h"
#include "platform/gfx/Font.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Paint.h"

namespace {

void Usage(FILE* out) {
    std::fputs(
        "Usage: qmpanel --toolkit-demo [--exit-after-first-frame]\n"
        "       qmpanel --screenshot FILE.png\n"
        "       qmpanel --help | --version\n"
        "  --toolkit-demo             show the toolkit demonstration dialog (X11)\n"
        "  --screenshot FILE.png      render the demonstration without a display and save it\n"
        "  --exit-after-first-frame   quit once the first frame is on screen, printing how long\n"
        "                             that took (for start-up measurements)\n",
        out);
}

// CLOCK_MONOTONIC is not moved by changes to the system time, so differences between calls give
// elapsed time.
double Seconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The headless backend is installed before the dialog exists, so the dialog draws into memory; it
// is cleared again before the local backend goes out of scope.
int Screenshot(const std::string& path) {
    qm::ui::HeadlessBackend headless;
    qm::ui::SetBackend(&headless);
    CToolkitDemoDlg dlg;
    if (!dlg.CreateIndirect(&CToolkitDemoDlg::DemoTemplate())) {
        std::fprintf(stderr, "qmpanel: the demo dialog could not be created\n");
        return 1;
    }
    // Pending messages are pumped once so the dialog has painted into its backing store before
    // that store is read.
    qm::ui::EventLoop::Instance().PumpPending();
    const qm::ui::BackingStore* store = qm::ui::GetBackingStore(dlg.GetSafeHwnd());
    std::string error;
    if (!store || !store->Bitmap().SavePng(path, &error)) {
        // A missing store gives "nothing was drawn", because there is no save error to show.
        std::fprintf(stderr, "qmpanel: cannot write %s: %s\n", path.c_str(), store ? error.c_str() : "nothing was drawn");
        return 1;
    }
    dlg.DestroyWindow();
    qm::ui::SetBackend(nullptr);
    return 0;
}

// start is the Seconds() value taken first thing in main, so the printed time covers display setup
// and dialog creation.
int Demo(bool exitAfterFirstFrame, double start) {
    qm::ui::X11Backend x11;
    std::string error;
    if (!x11.Open(nullptr, &error)) {
        std::fprintf(stderr, "qmpanel: %s\n", error.c_str());
        return 1;
    }
    qm::ui::SetBackend(&x11);
    auto& loop = qm::ui::EventLoop::Instance();
    CToolkitDemoDlg dlg;
    if (!dlg.CreateIndirect(&CToolkitDemoDlg::DemoTemplate())) {
        std::fprintf(stderr, "qmpanel: the demo dialog could not be created\n");
        return 1;
    }
    // Run's return value below becomes the process's exit code.
    loop.SetMainWindow(dlg.GetSafeHwnd());
    int code = 0;
    if (exitAfterFirstFrame) {
        // Pumps until the backend reports at least one presented frame, or until PumpOnce returns
        // false.
        while (x11.PresentCount() == 0 && loop.PumpOnce(-1)) {
        }
        // Sync comes before the time is read, so the measurement includes it.
        x11.Sync();
        timespec wall{};
        clock_gettime(CLOCK_REALTIME, &wall);
        // The wall-clock stamp lets a caller measure from before the process started.
        std::printf("first frame after %.2f ms in main, at %lld%09ld ns\n", (Seconds() - start) * 1000.0,
                    static_cast<long long>(wall.tv_sec), wall.tv_nsec);
        // Flushed so a reader on a pipe gets the line even though the dialog is torn down next.
        std::fflush(stdout);
        dlg.DestroyWindow();
    } else {
        code = loop.Run();
    }
    qm::ui::SetBackend(nullptr);
    x11.Close();
    return code;
}

}  // namespace

// All arguments are read before anything runs. --help and --version exit at once with 0, errors
// exit with 2, --screenshot wins over --toolkit-demo, and --exit-after-first-frame alone leads to
// usage and 2.
int main(int argc, char** argv) {
    double start = Seconds();
    bool demo = false, firstFrame = false;
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else if (arg == "--version") {
            std::puts("qmpanel 0.1.0");
            return 0;
        } else if (arg == "--toolkit-demo") {
            demo = true;
        } else if (arg == "--exit-after-first-frame") {
            firstFrame = true;
        } else if (arg == "--screenshot") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "qmpanel: --screenshot needs a file name\n");
                return 2;
            }
            // The next argument is taken as the file name whatever it is, so "--screenshot --help"
            // writes a file named "--help".
            screenshot = argv[++i];
        } else {
            std::fprintf(stderr, "qmpanel: unknown argument %s\n", arg.c_str());
            Usage(stderr);
            return 2;
        }
    }
    // Reading the font configuration takes a few milliseconds; do it while the display
    // connection is being made rather than before the first label.
    if (!screenshot.empty() || demo) CFont::PreloadDefaultGui();
    if (!screenshot.empty()) return Screenshot(screenshot);
    if (demo) return Demo(firstFrame, start);
    Usage(stderr);
    return 2;
}
