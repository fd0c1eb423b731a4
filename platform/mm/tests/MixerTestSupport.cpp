/*
 * Provides the test tools: a window that timestamps and records change messages, wrappers that
 * fill the service's detail structures for values and controls, a deadline-bounded event-loop
 * pump, and a child process driven over pipes. Timestamps here come from MonotonicNs, so times
 * recorded in this process and in a peer can be subtracted. Tests wait for ChangeWindow entries
 * with PumpUntil and for peer replies with PeerProcess::Expect.
 */
#include "platform/mm/tests/MixerTestSupport.h"

namespace qm::mm::test {

// Stamps the arrival time when the message is dispatched, stores the change, and then calls
// onChange if one is set. The change message returns 0 there; every other message goes to the base
// window procedure.
LRESULT ChangeWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == MM_MIXM_CONTROL_CHANGE) {
        Change c{wParam, lParam, MonotonicNs()};
        changes.push_back(c);
        if (onChange) {
            onChange(c);
        }
        return 0;
    }
    return CFrameWnd::WindowProc(msg, wParam, lParam);
}

std::int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Nanoseconds as a signed 64-bit count, enough for about 292 years of uptime.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Takes values by value so callers can pass a braced list. channels and items must match its size;
// for example, {100, 200} goes with 2 channels.
MMRESULT SetValues(HMIXER h, DWORD id, std::vector<LONG> values, DWORD channels, DWORD items) {
    MIXERCONTROLDETAILS d = ValueDetails(id, channels, items, values.data());
    return mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(h), &d, MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE);
}

MMRESULT GetValues(HMIXER h, DWORD id, std::vector<LONG>& values, DWORD channels, DWORD items) {
    // Sizes the buffer as channels * (items or 1) and prefills it with -7, so any slot the service
    // leaves unwritten stands out.
    values.assign(static_cast<size_t>(channels) * (items ? items : 1), -7);
    MIXERCONTROLDETAILS d = ValueDetails(id, channels, items, values.data());
    return mixerGetControlDetailsA(reinterpret_cast<HMIXEROBJ>(h), &d,
                                   MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE);
}

MMRESULT GetAllControls(HMIXER h, const MIXERLINEA& line, std::vector<MIXERCONTROLA>& controls) {
    // Allocates line.cControls entries and passes sizeof(MIXERCONTROLA) as the element size, so
    // one ALL query can fill every control.
    controls.assign(line.cControls, MIXERCONTROLA{});
    MIXERLINECONTROLSA lc{};
    lc.cbStruct = sizeof lc;
    lc.dwLineID = line.dwLineID;
    lc.cControls = line.cControls;
    lc.cbmxctrl = sizeof(MIXERCONTROLA);
    lc.pamxctrl = controls.data();
    return mixerGetLineControlsA(reinterpret_cast<HMIXEROBJ>(h), &lc,
                                 MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ALL);
}

// Checks pred before each pump and waits at most the remaining time in a single PumpOnce. Once the
// deadline passes it handles events already queued one last time and returns pred's final value,
// so a message queued at the deadline still counts.
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
    const std::int64_t deadline = MonotonicNs() + static_cast<std::int64_t>(timeoutMs) * 1000000;
    auto& loop = qm::ui::EventLoop::Instance();
    while (!pred()) {
        // Integer division truncates, so less than 1 ms left counts as expired.
        std::int64_t left = (deadline - MonotonicNs()) / 1000000;
        if (left <= 0) {
            loop.PumpPending();
            return pred();
        }
        loop.PumpOnce(static_cast<int>(left));
    }
    return true;
}

}  // namespace qm::mm::test

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qm::mm::test {

PeerProcess::PeerProcess(const std::string& program) {
    int toChild[2], fromChild[2];
    // O_CLOEXEC keeps the raw pipe ends out of the executed program. The dup2 copies used as stdin
    // and stdout do not carry that flag.
    if (pipe2(toChild, O_CLOEXEC) != 0) {
        return;
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return;
    }
    pid_t pid = fork();
    // In the child: connect the pipes to stdin and stdout, then exec. If exec fails the child
    // exits with 127, and the parent only notices when no output arrives.
    if (pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent closes the child's ends so that reading m_out sees end of file once the child
    // exits.
    close(toChild[0]);
    close(fromChild[1]);
    // If fork failed, m_pid stays -1 and Running() returns false.
    if (pid < 0) {
        close(toChild[1]);
        close(fromChild[0]);
        return;
    }
    m_pid = pid;
    m_in = toChild[1];
    m_out = fromChild[0];
}

PeerProcess::~PeerProcess() {
    if (m_pid > 0) {
        Send("quit");
        close(m_in);
        int status = 0;
        // Give it a moment to close its mixer cleanly, then make sure it is gone.
        for (int i = 0; i < 200 && waitpid(m_pid, &status, WNOHANG) == 0; ++i) {
            poll(nullptr, 0, 5);
        }
        // If the child is still running, it is killed and then reaped with a blocking wait.
        if (waitpid(m_pid, &status, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
        close(m_out);
    }
}

void PeerProcess::Send(const std::string& line) {
    std::string text = line + "\n";
    (void)!write(m_in, text.data(), text.size());
}

// Returns complete lines already buffered before reading again. An incomplete line stays in
// m_buffer for the next call. Returns "" on timeout, end of file or read error.
std::string PeerProcess::ReadLine(int timeoutMs) {
    const std::int64_t deadline = MonotonicNs() + static_cast<std::int64_t>(timeoutMs) * 1000000;
    for (;;) {
        size_t nl = m_buffer.find('\n');
        if (nl != std::string::npos) {
            std::string line = m_buffer.substr(0, nl);
            m_buffer.erase(0, nl + 1);
            return line;
        }
        int left = static_cast<int>((deadline - MonotonicNs()) / 1000000);
        if (left <= 0) {
            return "";
        }
        pollfd p{m_out, POLLIN, 0};
        // poll returning 0 or -1 goes back to the top, where the remaining time is recalculated.
        if (poll(&p, 1, left) <= 0) {
            continue;
        }
        char chunk[512];
        ssize_t n = read(m_out, chunk, sizeof chunk);
        if (n <= 0) {
            return "";
        }
        m_buffer.append(chunk, static_cast<size_t>(n));
    }
}

std::string PeerProcess::Expect(const std::string& prefix, int timeoutMs) {
    const std::int64_t deadline = MonotonicNs() + static_cast<std::int64_t>(timeoutMs) * 1000000;
    for (;;) {
        int left = static_cast<int>((deadline - MonotonicNs()) / 1000000);
        if (left <= 0) {
            return "";
        }
        std::string line = ReadLine(left);
        // rfind(prefix, 0) == 0 tests whether the line starts with prefix. A "" from ReadLine also
        // ends the search.
        if (line.empty() || line.rfind(prefix, 0) == 0) {
            return line;
        }
    }
}

}  // namespace qm::mm::test
