#pragma once
// The one event loop of the user-interface thread: posted messages, timers and file-descriptor
// sources are multiplexed with poll(). An idle loop sleeps until the next timer or descriptor.

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/core/WinTypes.h"

namespace qm::ui {

using Millis = std::int64_t;

// Time source for timers. The real one reads CLOCK_MONOTONIC; tests install a TestClock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Millis Now() const = 0;
};

class TestClock : public Clock {
public:
    Millis Now() const override { return m_now; }
    void Set(Millis now) { m_now = now; }
private:
    Millis m_now = 0;
};

class EventLoop {
public:
    static EventLoop& Instance();

    // Replaces the clock (null restores the monotonic one). With a test clock the loop never
    // waits for time to pass: Advance moves the clock and fires what is due, in order.
    void SetClock(Clock* clock);
    Millis Now() const;
    void Advance(Millis ms);

    // Runs until PostQuitMessage or until the main window is destroyed; returns the exit code.
    int Run();
    // Dispatches everything already due without waiting (posted messages, due timers, readable
    // descriptors). Returns the number of items dispatched. Tests and modal loops use it.
    int PumpPending();
    // Waits at most timeoutMs (-1 = no limit) for something to arrive, then dispatches it.
    // Returns false when the loop was told to quit.
    bool PumpOnce(int timeoutMs);

    // Descriptor sources: onReadable runs on this thread whenever fd polls readable.
    using SourceId = std::uint32_t;
    SourceId AddFdSource(int fd, std::function<void()> onReadable);
    void RemoveFdSource(SourceId id);

    // The loop ends when this window is destroyed (the application's main window).
    void SetMainWindow(struct HWND__* hwnd);
};

}  // namespace qm::ui
