// A second process for the cross-process tests and benchmarks. It reads commands on stdin, one
// per line, and answers on stdout:
//   watch                 open the mixer with a callback window  -> "ready"
//   set ID V [V...]       set a control (one value per channel)  -> "set RC T_NS" (time before the call)
//   get ID CH             read a control                         -> "value V..."
//   quit                  exit
// Every MM_MIXM_CONTROL_CHANGE it receives is reported as "change ID T_NS V0", with the time of
// arrival and the first value read back through its own handle.
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/mm/tests/MixerTestSupport.h"

using namespace qm::mm::test;

namespace {

HMIXER g_mixer = nullptr;
ChangeWindow* g_window = nullptr;  // lives in main, before the loop ends
std::string g_pending;
qm::ui::EventLoop::SourceId g_stdinSource = 0;

void Reply(const std::string& text) {
    std::string line = text + "\n";
    (void)!write(STDOUT_FILENO, line.data(), line.size());
}

void Command(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "watch") {
        if (g_mixer == nullptr) {
            g_window->CreateHidden();
            g_window->onChange = [](const ChangeWindow::Change& c) {
                std::vector<LONG> v;
                GetValues(g_mixer, static_cast<DWORD>(c.controlId), v, 1);
                Reply("change " + std::to_string(c.controlId) + " " + std::to_string(c.atNs) + " " +
                      std::to_string(v.empty() ? -1 : v[0]));
            };
            mixerOpen(&g_mixer, 0, reinterpret_cast<DWORD_PTR>(g_window->GetSafeHwnd()), 0, CALLBACK_WINDOW);
        }
        Reply(g_mixer != nullptr ? "ready" : "failed");
    } else if (verb == "set") {
        DWORD id = 0;
        in >> id;
        std::vector<LONG> values;
        for (LONG v; in >> v;) {
            values.push_back(v);
        }
        HMIXER h = g_mixer;
        bool temporary = h == nullptr;
        if (temporary) {
            mixerOpen(&h, 0, 0, 0, CALLBACK_NULL);
        }
        std::int64_t t0 = MonotonicNs();
        MMRESULT rc = SetValues(h, id, values, static_cast<DWORD>(values.size()));
        if (temporary) {
            mixerClose(h);
        }
        Reply("set " + std::to_string(rc) + " " + std::to_string(t0));
    } else if (verb == "get") {
        DWORD id = 0, channels = 1;
        in >> id >> channels;
        HMIXER h = nullptr;
        mixerOpen(&h, 0, 0, 0, CALLBACK_NULL);
        std::vector<LONG> v;
        MMRESULT rc = GetValues(h, id, v, channels);
        mixerClose(h);
        std::string out = "value";
        for (LONG x : v) {
            out += ' ';
            out += std::to_string(rc == MMSYSERR_NOERROR ? x : -1);
        }
        Reply(out);
    } else if (verb == "quit") {
        PostQuitMessage(0);
    }
}

void ReadStdin() {
    char buffer[512];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        // The test went away; a descriptor at its end would stay readable for ever.
        qm::ui::EventLoop::Instance().RemoveFdSource(g_stdinSource);
        PostQuitMessage(0);
        return;
    }
    g_pending.append(buffer, static_cast<size_t>(n));
    for (size_t nl; (nl = g_pending.find('\n')) != std::string::npos;) {
        std::string line = g_pending.substr(0, nl);
        g_pending.erase(0, nl + 1);
        Command(line);
    }
}

}  // namespace

int main() {
    ChangeWindow window;
    g_window = &window;
    auto& loop = qm::ui::EventLoop::Instance();
    g_stdinSource = loop.AddFdSource(STDIN_FILENO, ReadStdin);
    while (loop.PumpOnce(-1)) {
    }
    if (g_mixer != nullptr) {
        mixerClose(g_mixer);
    }
    return 0;
}
