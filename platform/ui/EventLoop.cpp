#include "platform/ui/EventLoop.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"

namespace qm::ui {

bool PreTranslate(MSG& msg);  // the window core's PreTranslateMessage walk (Input.cpp)

namespace {

class MonotonicClock : public Clock {
public:
    Millis Now() const override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<Millis>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
};

MonotonicClock g_monotonic;

// The platform never fires timers faster than this; a zero interval would spin the loop.
constexpr Millis kMinimumTimerInterval = 10;

}  // namespace

EventLoop& EventLoop::Instance() {
    static EventLoop loop;
    return loop;
}

EventLoop::EventLoop() : m_clock(&g_monotonic) {}

void EventLoop::SetClock(Clock* clock) {
    Millis before = Now();
    m_clock = clock ? clock : &g_monotonic;
    // Timers keep their remaining time across the switch, so a test clock installed after
    // windows set timers sees them due relative to its own zero.
    Millis shift = Now() - before;
    for (Timer& t : m_timers) t.due += shift;
}

Millis EventLoop::Now() const { return m_clock->Now(); }

void EventLoop::Advance(Millis ms) {
    auto* test = dynamic_cast<TestClock*>(m_clock);
    if (!test) return;  // real time cannot be moved
    const Millis target = test->Now() + std::max<Millis>(ms, 0);
    PumpPending();
    for (;;) {
        Timer* next = NextTimer();
        if (!next || next->due > target) break;
        if (next->due > test->Now()) test->Set(next->due);
        PumpPending();
    }
    test->Set(target);
    PumpPending();
}

BOOL EventLoop::Post(HWND__* hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(hwnd)) return FALSE;
    m_queue.push_back(MSG{hwnd, msg, wParam, lParam});
    return TRUE;
}

EventLoop::Timer* EventLoop::FindTimer(HWND__* hwnd, UINT_PTR id) {
    for (Timer& t : m_timers)
        if (t.hwnd == hwnd && t.id == id) return &t;
    return nullptr;
}

UINT_PTR EventLoop::SetTimer(HWND__* hwnd, UINT_PTR id, UINT elapseMs) {
    if (!IsWindow(hwnd)) return 0;
    Millis interval = std::max<Millis>(elapseMs, kMinimumTimerInterval);
    Millis due = Now() + interval;
    if (Timer* t = FindTimer(hwnd, id)) {
        // Setting an existing id re-arms it: the count starts again from now.
        t->interval = interval;
        t->due = due;
        t->seq = ++m_timerSeq;
    } else {
        m_timers.push_back(Timer{hwnd, id, interval, due, ++m_timerSeq});
    }
    return id == 0 ? 1 : id;
}

BOOL EventLoop::KillTimer(HWND__* hwnd, UINT_PTR id) {
    auto it = std::find_if(m_timers.begin(), m_timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == m_timers.end()) return FALSE;
    m_timers.erase(it);
    return TRUE;
}

void EventLoop::KillTimers(HWND__* hwnd) {
    std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

EventLoop::Timer* EventLoop::NextTimer() {
    Timer* best = nullptr;
    for (Timer& t : m_timers)
        if (!best || t.due < best->due || (t.due == best->due && t.seq < best->seq)) best = &t;
    return best;
}

void EventLoop::Quit(int exitCode) {
    m_quit = true;
    m_exitCode = exitCode;
}

void EventLoop::SetMainWindow(HWND__* hwnd) { m_mainWindow = hwnd; }

EventLoop::SourceId EventLoop::AddFdSource(int fd, std::function<void()> onReadable) {
    SourceId id = m_nextSource++;
    m_sources.emplace(id, std::make_shared<Source>(Source{fd, std::move(onReadable)}));
    return id;
}

void EventLoop::RemoveFdSource(SourceId id) { m_sources.erase(id); }

int EventLoop::DispatchPosted() {
    // Only what was queued when the pass began: a handler that posts to itself cannot starve
    // timers and descriptors.
    int count = 0;
    for (std::size_t n = m_queue.size(); n > 0 && !m_queue.empty(); --n) {
        MSG msg = m_queue.front();
        m_queue.pop_front();
        if (!IsWindow(msg.hwnd)) continue;
        ++count;
        if (m_filter && m_filter(msg)) continue;
        if (PreTranslate(msg)) continue;
        ::SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    }
    return count;
}

int EventLoop::FireDueTimers() {
    const Millis now = Now();
    // Collect first: handlers may set, re-arm or kill timers while we fire.
    std::vector<std::pair<std::uint64_t, std::pair<HWND__*, UINT_PTR>>> due;
    for (const Timer& t : m_timers)
        if (t.due <= now) due.push_back({t.seq, {t.hwnd, t.id}});
    std::sort(due.begin(), due.end(), [&](const auto& a, const auto& b) {
        const Timer* ta = FindTimer(a.second.first, a.second.second);
        const Timer* tb = FindTimer(b.second.first, b.second.second);
        return ta->due != tb->due ? ta->due < tb->due : a.first < b.first;
    });
    int count = 0;
    for (const auto& [seq, key] : due) {
        Timer* t = FindTimer(key.first, key.second);
        // Killed or re-armed by an earlier handler in this pass.
        if (!t || t->seq != seq || t->due > now) continue;
        // Missed periods collapse into one message, as the platform's timers do.
        t->due += t->interval;
        if (t->due <= now) t->due = now + t->interval;
        ++count;
        ::SendMessage(key.first, WM_TIMER, key.second, 0);
    }
    return count;
}

int EventLoop::PollSources(int timeoutMs) {
    std::vector<pollfd> fds;
    std::vector<SourceId> ids;
    fds.reserve(m_sources.size());
    for (const auto& [id, src] : m_sources) {
        fds.push_back(pollfd{src->fd, POLLIN, 0});
        ids.push_back(id);
    }
    if (fds.empty() && timeoutMs == 0) return 0;
    if (timeoutMs != 0) ++m_sleeps;
    int ready = ::poll(fds.data(), fds.size(), timeoutMs);
    if (ready <= 0) return 0;  // timeout, or EINTR: the caller's pass simply goes round again
    int count = 0;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        auto it = m_sources.find(ids[i]);
        if (it == m_sources.end()) continue;  // removed by an earlier callback of this pass
        // Hold the source so a callback may remove itself.
        std::shared_ptr<Source> src = it->second;
        ++count;
        src->onReadable();
    }
    return count;
}

int EventLoop::PumpPending() {
    int total = 0;
    for (;;) {
        int n = PollSources(0);
        n += DispatchPosted();
        n += FireDueTimers();
        if (m_queue.empty()) n += PaintPending();
        if (m_idleHook && m_queue.empty()) n += m_idleHook();
        total += n;
        if (n == 0 || m_quit) return total;
    }
}

int EventLoop::WaitMillis(int timeoutMs) const {
    if (!m_queue.empty()) return 0;
    if (dynamic_cast<const TestClock*>(m_clock)) return timeoutMs;  // test time never passes here
    int wait = timeoutMs;
    Millis now = Now();
    for (const Timer& t : m_timers) {
        Millis left = std::max<Millis>(t.due - now, 0);
        int l = static_cast<int>(std::min<Millis>(left, INT_MAX));
        if (wait < 0 || l < wait) wait = l;
    }
    return wait;
}

bool EventLoop::PumpOnce(int timeoutMs) {
    if (m_quit) return false;
    if (PumpPending() == 0 && !m_quit) {
        PollSources(WaitMillis(timeoutMs));
        PumpPending();
    }
    return !m_quit;
}

int EventLoop::Run() {
    RunUntil([] { return false; });
    m_quit = false;
    return m_exitCode;
}

bool EventLoop::RunUntil(const std::function<bool()>& done) {
    auto* test = dynamic_cast<TestClock*>(m_clock);
    while (!m_quit) {
        PumpPending();
        if (m_quit) break;
        if (done()) return true;
        if (test && m_sources.empty() && m_timers.empty()) {
            // Nothing could ever wake a test-clock loop with no descriptors and no timers.
            Quit(-1);
            break;
        }
        if (test && !m_timers.empty()) {
            if (PollSources(0) == 0) test->Set(std::max(test->Now(), NextTimer()->due));
            continue;
        }
        PollSources(WaitMillis(-1));
    }
    return false;
}

void EventLoop::Reset() {
    m_queue.clear();
    m_timers.clear();
    m_sources.clear();
    m_mainWindow = nullptr;
    m_quit = false;
    m_exitCode = 0;
    m_filter = nullptr;
    m_idleHook = nullptr;
    m_clock = &g_monotonic;
}

}  // namespace qm::ui
