/*
 * Exercises the event loop through the fixture's loop and test clock. The tests check that sent
 * messages run at once while posted ones queue in order, that timers follow simulated time, that
 * pipe descriptors trigger their source callbacks, that Run ends on destruction of the main window
 * or on PostQuitMessage, and that a message filter can swallow posted messages. RecordingWnd logs
 * received messages into a shared vector and lets a test react through onMessage, while Pipe
 * supplies a readable descriptor pair. The last test uses the real clock to check that an idle
 * loop sleeps until its timer is due.
 */
#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include "platform/ui/tests/UiTestSupport.h"

namespace qm::ui::test {
namespace {

// Private message numbers above WM_USER; their only role is to be distinct.
constexpr UINT WM_A = WM_USER + 1;
constexpr UINT WM_B = WM_USER + 2;
constexpr UINT WM_C = WM_USER + 3;

using Events = std::vector<std::pair<Millis, WPARAM>>;

TEST_F(LoopTest, SentMessagesRunAtOnceWhilePostedOnesWaitInOrder) {
    std::vector<Received> log;
    RecordingWnd w(&log);
    ASSERT_TRUE(w.CreateHidden());
    log.clear();

    // A handler of a posted message that sends and posts: the send nests, the post queues
    // behind what was already waiting.
    w.onMessage = [](RecordingWnd& self, UINT msg, WPARAM, LPARAM) {
        if (msg == WM_A) {
            self.SendMessage(WM_B, 10);
            self.PostMessage(WM_C, 11);
        }
        return false;
    };
    EXPECT_TRUE(w.PostMessage(WM_A, 1));
    EXPECT_TRUE(w.PostMessage(WM_C, 2));
    // Sent before any pumping, so it runs immediately, ahead of both queued posts.
    w.SendMessage(WM_B, 3);
    ASSERT_EQ(log.size(), 1u);  // only the send so far
    EXPECT_EQ(log[0].msg, WM_B);

    loop.PumpPending();
    std::vector<std::pair<UINT, WPARAM>> seen;
    for (const auto& r : log) seen.push_back({r.msg, r.wParam});
    std::vector<std::pair<UINT, WPARAM>> want{{WM_B, 3}, {WM_A, 1}, {WM_B, 10}, {WM_C, 2}, {WM_C, 11}};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(loop.PendingMessages(), 0u);
}

TEST_F(LoopTest, PostedMessageToADestroyedWindowIsDropped) {
    std::vector<Received> log;
    RecordingWnd a(&log), b(&log);
    ASSERT_TRUE(a.CreateHidden("a"));
    ASSERT_TRUE(b.CreateHidden("b"));
    HWND ha = a.GetSafeHwnd();
    ASSERT_TRUE(PostMessage(ha, WM_A, 0, 0));
    ASSERT_TRUE(b.PostMessage(WM_B));
    // a's queued WM_A is dropped together with its window, and a new post to the stale handle
    // fails.
    a.DestroyWindow();
    log.clear();
    EXPECT_FALSE(PostMessage(ha, WM_A, 0, 0));
    loop.PumpPending();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].msg, WM_B);
}

TEST_F(LoopTest, TimersFireInDueOrderAndRepeat) {
    Events fired;
    RecordingWnd w;
    ASSERT_TRUE(w.CreateHidden());
    w.onMessage = [&](RecordingWnd&, UINT msg, WPARAM id, LPARAM) {
        if (msg == WM_TIMER) fired.push_back({loop.Now(), id});
        return false;
    };
    w.SetTimer(678, 50);
    w.SetTimer(789, 120);
    // At 49 ms the 50 ms timer is not yet due.
    loop.Advance(49);
    EXPECT_TRUE(fired.empty());
    loop.Advance(201);  // to 250
    // 678 fires every 50 ms (50 to 250) and 789 every 120 ms (120, 240), merged by due time.
    Events want{{50, 678}, {100, 678}, {120, 789}, {150, 678}, {200, 678}, {240, 789}, {250, 678}};
    EXPECT_EQ(fired, want);
}

TEST_F(LoopTest, SettingAnExistingTimerRearmsItFromNow) {
    Events fired;
    RecordingWnd w;
    ASSERT_TRUE(w.CreateHidden());
    w.onMessage = [&](RecordingWnd&, UINT msg, WPARAM id, LPARAM) {
        if (msg == WM_TIMER) fired.push_back({loop.Now(), id});
        return false;
    };
    w.SetTimer(1, 100);
    loop.Advance(80);
    // Same id: the timer is replaced rather than added, which is why TimerCount stays at 1.
    w.SetTimer(1, 100);  // the count starts again: next at 180, not 100
    loop.Advance(120);
    EXPECT_EQ(fired, (Events{{180, 1}}));
    EXPECT_EQ(loop.TimerCount(), 1u);
}

TEST_F(LoopTest, TimerKilledInsideAHandlerStopsAtOnce) {
    Events fired;
    RecordingWnd w;
    ASSERT_TRUE(w.CreateHidden());
    int count = 0;
    w.onMessage = [&](RecordingWnd& self, UINT msg, WPARAM id, LPARAM) {
        if (msg != WM_TIMER) return false;
        fired.push_back({loop.Now(), id});
        // The first timer kills itself after two ticks, and kills the other one, which is due
        // at the same instant, before it can fire.
        if (id == 1 && ++count == 2) {
            self.KillTimer(1);
            self.KillTimer(2);
        }
        return true;
    };
    w.SetTimer(1, 100);
    w.SetTimer(2, 200);
    loop.Advance(1000);
    EXPECT_EQ(fired, (Events{{100, 1}, {200, 1}}));
    EXPECT_EQ(loop.TimerCount(), 0u);
    // Already removed, so a second kill fails.
    EXPECT_FALSE(w.KillTimer(1));
}

TEST_F(LoopTest, MissedTimerPeriodsCollapseIntoOneMessage) {
    int ticks = 0;
    RecordingWnd w;
    ASSERT_TRUE(w.CreateHidden());
    w.onMessage = [&](RecordingWnd&, UINT msg, WPARAM, LPARAM) {
        ticks += msg == WM_TIMER;
        return false;
    };
    w.SetTimer(7, 10);
    // Moves the test clock by 100 periods without dispatching anything; the next pump delivers a
    // single WM_TIMER.
    clock.Set(clock.Now() + 1000);  // time jumps without the loop running
    loop.PumpPending();
    EXPECT_EQ(ticks, 1);
    loop.Advance(10);
    EXPECT_EQ(ticks, 2);
}

TEST_F(LoopTest, DestroyingAWindowDropsItsTimers) {
    RecordingWnd w;
    ASSERT_TRUE(w.CreateHidden());
    HWND h = w.GetSafeHwnd();
    // A successful SetTimer returns the id, 5.
    EXPECT_EQ(SetTimer(h, 5, 20), 5u);
    w.DestroyWindow();
    EXPECT_EQ(loop.TimerCount(), 0u);
    // The handle is stale after destruction, so SetTimer fails with 0.
    EXPECT_EQ(SetTimer(h, 5, 20), 0u);
}

class Pipe {
public:
    Pipe() {
        // Non-blocking, so Drain's read loop ends with -1 when the pipe is empty instead of
        // blocking.
        EXPECT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    }
    ~Pipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void Write(char c) { EXPECT_EQ(::write(fds[1], &c, 1), 1); }
    // Reads until empty and returns the number of bytes read.
    int Drain() {
        char buf[64];
        int total = 0;
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) total += static_cast<int>(n);
        return total;
    }
    int fds[2];
};

TEST_F(LoopTest, ReadableDescriptorRunsItsSourceAndMayPostToAWindow) {
    std::vector<Received> log;
    RecordingWnd w(&log);
    ASSERT_TRUE(w.CreateHidden());
    HWND h = w.GetSafeHwnd();
    Pipe p;
    int calls = 0;
    loop.AddFdSource(p.fds[0], [&] {
        ++calls;
        // Posts one message per drained byte: two writes give two messages from a single callback.
        for (int n = p.Drain(); n > 0; --n) PostMessage(h, MM_MIXM_CONTROL_CHANGE, 0x11, 42);
    });
    loop.PumpPending();
    EXPECT_EQ(calls, 0);  // nothing readable: no call

    log.clear();
    p.Write('x');
    p.Write('y');
    loop.PumpPending();
    EXPECT_EQ(calls, 1);
    auto changes = Only(log, MM_MIXM_CONTROL_CHANGE);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].lParam, 42);
}

TEST_F(LoopTest, SourceMayRemoveItselfAndOthersInsideItsCallback) {
    Pipe a, b;
    int aCalls = 0, bCalls = 0;
    EventLoop::SourceId idB = 0;
    // Both ids are captured by reference; idB is assigned before any pump, so it is valid when
    // this callback runs.
    EventLoop::SourceId idA = loop.AddFdSource(a.fds[0], [&] {
        ++aCalls;
        loop.RemoveFdSource(idA);
        loop.RemoveFdSource(idB);
    });
    idB = loop.AddFdSource(b.fds[0], [&] { ++bCalls; });
    a.Write('1');
    b.Write('2');
    loop.PumpPending();
    EXPECT_EQ(aCalls, 1);
    // b's callback never runs, because a's callback removed b's source before it was b's turn.
    EXPECT_EQ(bCalls, 0);
    loop.PumpPending();
    // a's byte was never read, yet its source is gone, so nothing runs.
    EXPECT_EQ(aCalls, 1);
}

TEST_F(LoopTest, PumpOnceWaitsForADescriptor) {
    Pipe p;
    int calls = 0;
    loop.AddFdSource(p.fds[0], [&] {
        p.Drain();
        ++calls;
    });
    // True means the loop is still running; with nothing readable and a zero timeout no callback
    // runs.
    EXPECT_TRUE(loop.PumpOnce(0));
    EXPECT_EQ(calls, 0);
    p.Write('z');
    EXPECT_TRUE(loop.PumpOnce(1000));
    EXPECT_EQ(calls, 1);
}

TEST_F(LoopTest, RunEndsWhenTheMainWindowIsDestroyed) {
    RecordingWnd w;
    ASSERT_TRUE(w.CreateHidden());
    loop.SetMainWindow(w.GetSafeHwnd());
    int ticks = 0;
    w.onMessage = [&](RecordingWnd& self, UINT msg, WPARAM, LPARAM) {
        if (msg == WM_TIMER && ++ticks == 3) self.PostMessage(WM_CLOSE);
        return false;
    };
    w.SetTimer(1, 1000);
    // With the test clock an idle Run jumps straight to the next timer.
    EXPECT_EQ(loop.Run(), 0);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(loop.Now(), 3000);
    EXPECT_FALSE(IsWindow(w.GetSafeHwnd()));
    EXPECT_EQ(loop.MainWindow(), nullptr);
}

TEST_F(LoopTest, PostQuitMessageEndsRunWithItsCodeAndNestedLoopsSeeIt) {
    RecordingWnd w;
    ASSERT_TRUE(w.CreateHidden());
    bool innerSawQuit = false;
    w.onMessage = [&](RecordingWnd&, UINT msg, WPARAM, LPARAM) {
        if (msg == WM_A) {
            // A modal loop inside a handler: it must give up when the application quits.
            PostQuitMessage(7);
            // The nested PumpOnce returns false once a quit is pending, which tells a modal loop
            // to give up.
            innerSawQuit = !loop.PumpOnce(0);
        }
        return false;
    };
    w.PostMessage(WM_A);
    EXPECT_EQ(loop.Run(), 7);
    EXPECT_TRUE(innerSawQuit);
    EXPECT_FALSE(loop.QuitRequested());  // Run consumed it
}

TEST_F(LoopTest, MessageFilterSeesPostedMessagesAndMaySwallowThem) {
    std::vector<Received> log;
    RecordingWnd w(&log);
    ASSERT_TRUE(w.CreateHidden());
    log.clear();
    // Returning true swallows the message, so WM_A never reaches the window.
    loop.SetMessageFilter([](MSG& m) { return m.message == WM_A; });
    w.PostMessage(WM_A);
    w.PostMessage(WM_B);
    loop.PumpPending();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].msg, WM_B);
}

// With the real clock, an idle loop must block in poll() until its timer is due: a 40 ms timer
// over 120 ms may wake the loop a handful of times, never hundreds.
TEST(RealClockLoop, IdleRunSleepsUntilTheNextTimer) {
    auto& loop = EventLoop::Instance();
    // Uses the singleton with the real clock; Reset before and after keeps state from leaking
    // between this test and the others.
    loop.Reset();
    RecordingWnd w;
    ASSERT_TRUE(w.CreateHidden());
    int ticks = 0;
    w.onMessage = [&](RecordingWnd&, UINT msg, WPARAM, LPARAM) {
        if (msg == WM_TIMER && ++ticks == 3) PostQuitMessage(0);
        return false;
    };
    w.SetTimer(1, 40);
    auto start = std::chrono::steady_clock::now();
    std::uint64_t sleepsBefore = loop.SleepCount();
    EXPECT_EQ(loop.Run(), 0);
    auto elapsed = std::chrono::steady_clock::now() - start;
    // Three 40 ms ticks take about 120 ms; 115 leaves room for clock granularity.
    EXPECT_GE(elapsed, std::chrono::milliseconds(115));
    EXPECT_LE(loop.SleepCount() - sleepsBefore, 8u);
    loop.Reset();
}

}  // namespace
}  // namespace qm::ui::test
