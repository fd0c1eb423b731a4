// A full repaint of a dialog of 40 controls whose pictures are cached: each control only copies
// its ready bitmap, so what is measured is the window core's paint cycle (dirty area, paint
// order, clipping, contexts) plus the copies.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/backend/HeadlessBackend.h"
#include "platform/gfx/CDC.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Paint.h"

namespace {

class CachedControl : public CWnd {
public:
    explicit CachedControl(COLORREF colour) : m_colour(colour) {}
    void OnPaint() override {
        CPaintDC dc(this);
        RECT r;
        GetClientRect(&r);
        if (m_cache.Width() != r.right || m_cache.Height() != r.bottom) {
            m_cache.CreateBitmap(r.right, r.bottom);
            CDC build(&m_cache);
            build.FillSolidRect(r, m_colour);
            build.Draw3dRect(r, RGB(255, 255, 255), RGB(0, 0, 0));
        }
        CDC src(&m_cache);
        dc.BitBlt(0, 0, r.right, r.bottom, &src, 0, 0, SRCCOPY);
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

private:
    COLORREF m_colour;
    CBitmap m_cache;
};

class CachedDialog : public CachedControl {
public:
    CachedDialog() : CachedControl(RGB(80, 65, 65)) {}
};

void BM_CachedRepaint40Controls(benchmark::State& state) {
    qm::ui::HeadlessBackend headless;
    qm::ui::SetBackend(&headless);
    auto& loop = qm::ui::EventLoop::Instance();
    CachedDialog dlg;
    dlg.CreateEx(0, nullptr, "bench", WS_POPUP, RECT{0, 0, 420, 260}, nullptr, 0);
    std::vector<std::unique_ptr<CachedControl>> controls;
    for (int i = 0; i < 40; ++i) {
        int col = i % 8, row = i / 8;
        auto c = std::make_unique<CachedControl>(RGB(30 * col, 40 * row, 120));
        c->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, RECT{5 + col * 51, 5 + row * 50, 52 + col * 51, 50 + row * 50},
                    &dlg, static_cast<UINT_PTR>(100 + i));
        controls.push_back(std::move(c));
    }
    dlg.ShowWindow(SW_SHOW);
    loop.PumpPending();  // the first paint fills the caches
    for (auto _ : state) {
        dlg.Invalidate(FALSE);
        loop.PumpPending();
    }
    controls.clear();
    dlg.DestroyWindow();
    qm::ui::SetBackend(nullptr);
}
BENCHMARK(BM_CachedRepaint40Controls)->Unit(benchmark::kMicrosecond);

}  // namespace
