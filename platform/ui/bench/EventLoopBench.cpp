// Cost of the message path the mixer notifications take: post to a window, then dispatch.
#include <benchmark/benchmark.h>

#include "platform/ui/EventLoop.h"
#include "platform/ui/Window.h"

namespace {

// Counts WM_USER messages and hands all other messages to the frame's own procedure, so creation
// and destruction follow the normal path.
class CountingWnd : public CFrameWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_USER) {
            ++count;
            return 0;
        }
        return CFrameWnd::WindowProc(msg, wParam, lParam);
    }
    long count = 0;
};

void BM_PostAndDispatch(benchmark::State& state) {
    auto& loop = qm::ui::EventLoop::Instance();
    CountingWnd w;
    w.Create(nullptr, "bench");
    HWND h = w.GetSafeHwnd();
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Posts the whole batch before one pump, so Arg(64) measures 64 posts followed by a single
        // call that dispatches them.
        for (int i = 0; i < batch; ++i) PostMessage(h, WM_USER, i, 0);
        loop.PumpPending();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PostAndDispatch)->Arg(1)->Arg(64);

void BM_SendMessage(benchmark::State& state) {
    CountingWnd w;
    w.Create(nullptr, "bench");
    HWND h = w.GetSafeHwnd();
    // A direct send, without the queue, for comparison with the posted path; DoNotOptimize keeps
    // the result from being discarded.
    for (auto _ : state) benchmark::DoNotOptimize(SendMessage(h, WM_USER, 0, 0));
}
BENCHMARK(BM_SendMessage);

}  // namespace
