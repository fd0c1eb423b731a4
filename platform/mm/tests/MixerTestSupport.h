#pragma once
// Helpers shared by the mixer service tests, the peer process and the benchmarks.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <vector>

#include "platform/mm/MixerService.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Window.h"

namespace qm::mm::test {

// A hidden window that records the mixer's change messages.
class ChangeWindow : public CFrameWnd {
public:
    struct Change {
        WPARAM handle;
        LPARAM controlId;
        std::int64_t atNs;
    };
    std::vector<Change> changes;
    std::function<void(const Change&)> onChange;

    bool CreateHidden() { return Create(nullptr, "mixer test cb") != FALSE; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

std::int64_t MonotonicNs();

inline MIXERCONTROLDETAILS ValueDetails(DWORD id, DWORD channels, DWORD items, LONG* values) {
    MIXERCONTROLDETAILS d{};
    d.cbStruct = sizeof d;
    d.dwControlID = id;
    d.cChannels = channels;
    d.cMultipleItems = items;
    d.cbDetails = sizeof(MIXERCONTROLDETAILS_UNSIGNED);
    d.paDetails = values;
    return d;
}

MMRESULT SetValues(HMIXER h, DWORD id, std::vector<LONG> values, DWORD channels, DWORD items = 0);
MMRESULT GetValues(HMIXER h, DWORD id, std::vector<LONG>& values, DWORD channels, DWORD items = 0);
// Every control of a line in one call, as the mixer layer asks for them.
MMRESULT GetAllControls(HMIXER h, const MIXERLINEA& line, std::vector<MIXERCONTROLA>& controls);

// Pumps the event loop until pred holds or timeoutMs passes; returns pred().
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs);

}  // namespace qm::mm::test

#include <string>
#include <sys/types.h>

namespace qm::mm::test {

// The peer program (MixerPeer.cpp) running as a child process with pipes on stdin and stdout.
// It inherits the environment, so it shares the test's registry store.
class PeerProcess {
public:
    explicit PeerProcess(const std::string& program);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool Running() const { return m_pid > 0; }
    void Send(const std::string& line);
    // The next line of output, or "" after timeoutMs.
    std::string ReadLine(int timeoutMs);
    // Reads lines until one starts with prefix; "" on timeout.
    std::string Expect(const std::string& prefix, int timeoutMs);

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_buffer;
};

}  // namespace qm::mm::test
