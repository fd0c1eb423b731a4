#pragma once
// The one event loop of the user-interface thread: posted messages, timers and file-descriptor
// sources are multiplexed with poll(). An idle loop sleeps until the next timer or descriptor.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/WinTypes.h"

struct HWND__;

// A queued message, as the loop hands it to PreTranslateMessage-style filters.
struct MSG {
    HWND__* hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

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
    // With a test clock an otherwise idle loop jumps the clock to the next timer instead of
    // waiting, so a whole run is deterministic.
    int Run();
    // Runs the loop until done() is true after a dispatch (modal loops). Returns false when the
    // application quit meanwhile; the quit request stays for the enclosing Run.
    bool RunUntil(const std::function<bool()>& done);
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
    HWND__* MainWindow() const { return m_mainWindow; }

    // Queues a message for hwnd; FALSE when hwnd is not a window. Messages whose window is
    // destroyed before they are dispatched are dropped.
    BOOL Post(HWND__* hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Starts or re-arms timer id of hwnd; WM_TIMER(id) arrives every elapseMs (at least 10 ms).
    UINT_PTR SetTimer(HWND__* hwnd, UINT_PTR id, UINT elapseMs);
    BOOL KillTimer(HWND__* hwnd, UINT_PTR id);
    // Drops every timer of hwnd (the window core calls it when a window is destroyed).
    void KillTimers(HWND__* hwnd);

    // Asks Run (and every modal loop inside it) to end with exitCode.
    void Quit(int exitCode);
    bool QuitRequested() const { return m_quit; }

    // Sees every posted message before it is dispatched; returning true swallows it.
    using MessageFilter = std::function<bool(MSG&)>;
    void SetMessageFilter(MessageFilter filter) { m_filter = std::move(filter); }

    // Runs once per loop pass after the queue is drained and before the loop sleeps; the window
    // core repaints dirty windows here, so several invalidations cost one paint.
    using IdleHook = std::function<int()>;
    void SetIdleHook(IdleHook hook) { m_idleHook = std::move(hook); }

    // Forgets queued messages, timers, sources, the main window and a quit request; restores
    // the monotonic clock. For tests that share the one loop of the process.
    void Reset();

    std::size_t PendingMessages() const { return m_queue.size(); }
    std::size_t TimerCount() const { return m_timers.size(); }
    // How many times the loop has blocked in poll(); tests use it to prove an idle loop sleeps.
    std::uint64_t SleepCount() const { return m_sleeps; }

private:
    EventLoop();

    struct Timer {
        HWND__* hwnd;
        UINT_PTR id;
        Millis interval;
        Millis due;
        std::uint64_t seq;  // keeps timers due at the same instant in the order they were set
    };
    struct Source {
        int fd;
        std::function<void()> onReadable;
    };

    Timer* FindTimer(HWND__* hwnd, UINT_PTR id);
    Timer* NextTimer();
    int DispatchPosted();
    int FireDueTimers();
    int PollSources(int timeoutMs);
    int WaitMillis(int timeoutMs) const;

    Clock* m_clock;
    std::deque<MSG> m_queue;
    std::vector<Timer> m_timers;
    std::uint64_t m_timerSeq = 0;
    std::map<SourceId, std::shared_ptr<Source>> m_sources;
    SourceId m_nextSource = 1;
    HWND__* m_mainWindow = nullptr;
    bool m_quit = false;
    int m_exitCode = 0;
    std::uint64_t m_sleeps = 0;
    MessageFilter m_filter;
    IdleHook m_idleHook;
};

}  // namespace qm::ui
