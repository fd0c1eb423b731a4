#pragma once
// A window that records what it receives, and a fixture that gives every test a fresh loop
// driven by a test clock.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/EventLoop.h"
#include "platform/ui/Window.h"

namespace qm::ui::test {

struct Received {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

class RecordingWnd : public CFrameWnd {
public:
    explicit RecordingWnd(std::vector<Received>* log = nullptr) : m_log(log) {}

    // Runs before the message is logged and handled; returning true ends its processing.
    std::function<bool(RecordingWnd&, UINT, WPARAM, LPARAM)> onMessage;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        HWND self = m_hWnd;
        if (m_log) m_log->push_back({self, msg, wParam, lParam});
        if (onMessage && onMessage(*this, msg, wParam, lParam)) return 0;
        return CFrameWnd::WindowProc(msg, wParam, lParam);
    }

    BOOL CreateHidden(const char* name = "test") { return Create(nullptr, name); }

private:
    std::vector<Received>* m_log;
};

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventLoop::Instance().Reset();
        EventLoop::Instance().SetClock(&clock);
    }
    void TearDown() override { EventLoop::Instance().Reset(); }

    // The messages of one kind in the log, in arrival order.
    static std::vector<Received> Only(const std::vector<Received>& log, UINT msg) {
        std::vector<Received> out;
        for (const auto& r : log)
            if (r.msg == msg) out.push_back(r);
        return out;
    }

    EventLoop& loop = EventLoop::Instance();
    TestClock clock;
};

}  // namespace qm::ui::test
