// Rasterizer timings for the painting paths skinned windows use most: the radial background
// gradient, a constant-alpha blend of the same area, and a short caption.

#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/gfx/CDC.h"

namespace {

// The 420 x 260 area the benchmarks paint.
constexpr int kW = 420, kH = 260;

TRIVERTEX V(int x, int y, COLORREF c) {
    TRIVERTEX v;
    v.x = x;
    v.y = y;
    // COLOR16 channels are 16-bit, so each byte goes to the high byte: 0x97 becomes 0x9700.
    v.Red = COLOR16(GetRValue(c) << 8);
    v.Green = COLOR16(GetGValue(c) << 8);
    v.Blue = COLOR16(GetBValue(c) << 8);
    return v;
}

// The nine-vertex radial fan: corners and side midpoints shaded by their distance from the
// centre, eight triangles around it.
void RadialFan(CDC& dc, const RECT& r, POINT c, COLORREF rim, COLORREF centre) {
    // The eight outer vertices run clockwise from the top-left: corners and side midpoints.
    const POINT outer[8] = {{r.left, r.top}, {(r.left + r.right) / 2, r.top}, {r.right, r.top},
                            {r.right, (r.top + r.bottom) / 2}, {r.right, r.bottom},
                            {(r.left + r.right) / 2, r.bottom}, {r.left, r.bottom}, {r.left, (r.top + r.bottom) / 2}};
    const double half = std::hypot(r.right - r.left, r.bottom - r.top) / 2;
    TRIVERTEX v[9];
    for (int i = 0; i < 8; ++i) {
        // m runs from 0 at the centre to 1 at half the diagonal, clamped beyond. With centre
        // (130,90) in 420 x 260, half is about 247, and the top-left corner at distance about 158
        // gets m of about 0.64.
        const double m = std::min(std::hypot(outer[i].x - c.x, outer[i].y - c.y) / half, 1.0);
        // A linear mix of rim and centre channels, rounded by adding 0.5.
        auto ch = [&](BYTE a, BYTE b) { return BYTE(a * m + b * (1 - m) + 0.5); };
        v[i] = V(outer[i].x, outer[i].y,
                 RGB(ch(GetRValue(rim), GetRValue(centre)), ch(GetGValue(rim), GetGValue(centre)),
                     ch(GetBValue(rim), GetBValue(centre))));
    }
    v[8] = V(c.x, c.y, centre);
    GRADIENT_TRIANGLE t[8];
    // Triangle i joins the centre (vertex 8) to outer vertices i and i + 1; vertex 7 wraps to 0,
    // which closes the fan.
    for (ULONG i = 0; i < 8; ++i) t[i] = {8, i, (i + 1) % 8};
    dc.GradientFill(v, 9, t, 8, GRADIENT_FILL_TRIANGLE);
}

void BM_RadialGradient420x260(benchmark::State& state) {
    CBitmap b(kW, kH);
    CDC dc(&b);
    for (auto _ : state) {
        RadialFan(dc, {0, 0, kW, kH}, {130, 90}, RGB(0x2D, 0x22, 0x1C), RGB(0x97, 0x74, 0x5E));
        // Keeps the bitmap's writes observable, so the painting is not optimised away.
        benchmark::DoNotOptimize(b.Bits());
    }
    // Reports throughput in pixels per iteration.
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_RadialGradient420x260)->Unit(benchmark::kMicrosecond);

void BM_AlphaBlend420x260(benchmark::State& state) {
    CBitmap src(kW, kH, RGB(200, 100, 50)), dst(kW, kH, RGB(10, 20, 30));
    CDC sdc(&src), ddc(&dst);
    // Constant alpha 127 with no per-pixel alpha, about an even mix.
    const BLENDFUNCTION bf{AC_SRC_OVER, 0, 127, 0};
    for (auto _ : state) {
        ddc.AlphaBlend(0, 0, kW, kH, &sdc, 0, 0, kW, kH, bf);
        benchmark::DoNotOptimize(dst.Bits());
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_AlphaBlend420x260)->Unit(benchmark::kMicrosecond);

void BM_AlphaBlendStretched420x260(benchmark::State& state) {
    CBitmap src(200, 120, RGB(200, 100, 50)), dst(kW, kH, RGB(10, 20, 30));
    CDC sdc(&src), ddc(&dst);
    const BLENDFUNCTION bf{AC_SRC_OVER, 0, 127, 0};
    for (auto _ : state) {
        // A 200 x 120 source stretched to fill 420 x 260. No item count is set, so only time is
        // reported.
        ddc.AlphaBlend(0, 0, kW, kH, &sdc, 0, 0, 200, 120, bf);
        benchmark::DoNotOptimize(dst.Bits());
    }
}
BENCHMARK(BM_AlphaBlendStretched420x260)->Unit(benchmark::kMicrosecond);

// What a cached control costs at each repaint: one copy of its picture.
void BM_BitBltCopy420x260(benchmark::State& state) {
    CBitmap src(kW, kH, RGB(200, 100, 50)), dst(kW, kH, RGB(10, 20, 30));
    CDC sdc(&src), ddc(&dst);
    for (auto _ : state) {
        ddc.BitBlt(0, 0, kW, kH, &sdc, 0, 0, SRCCOPY);
        benchmark::DoNotOptimize(dst.Bits());
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_BitBltCopy420x260)->Unit(benchmark::kMicrosecond);

void BM_Label10Chars(benchmark::State& state) {
    CBitmap b(120, 24, RGB(212, 208, 200));
    CDC dc(&b);
    dc.SetBkMode(TRANSPARENT);
    RECT r{0, 0, 120, 24};
    dc.DrawText("&Wave Out 1", &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);  // warm the glyph cache
    for (auto _ : state) {
        // The same text and flags on each iteration; '&' is taken as a mnemonic prefix since
        // DT_NOPREFIX is not given.
        dc.DrawText("&Wave Out 1", &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        benchmark::DoNotOptimize(b.Bits());
    }
}
BENCHMARK(BM_Label10Chars)->Unit(benchmark::kMicrosecond);

}  // namespace
