// Round trips through the mixer service on the simulated card: a control set, its change message
// delivered through the event loop, and the value read back; in one process and across two.
// Run with QM_REGISTRY pointing at a scratch store (a temporary one is used when it is unset).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/mm/tests/MixerTestSupport.h"

using namespace qm::mm::test;

namespace {

constexpr DWORD kMasterVolume = 1;

// Runs during static initialization, so QM_REGISTRY is set before the benchmark main and before
// any mixer call. A peer process started later inherits the environment and so uses the same
// store. The process id in the name keeps concurrent runs apart, and a QM_REGISTRY that is already
// set is left untouched.
const bool g_scratchStore = [] {
    if (std::getenv("QM_REGISTRY") == nullptr) {
        std::string path = "/tmp/qm-mm-bench-" + std::to_string(getpid()) + ".db";
        setenv("QM_REGISTRY", path.c_str(), 1);
    }
    return true;
}();

// Opens the handle once outside the timed loop, so only the read is measured. One vector is reused
// for every iteration.
void BM_GetValue(benchmark::State& state) {
    HMIXER h = nullptr;
    mixerOpen(&h, 0, 0, 0, CALLBACK_NULL);
    std::vector<LONG> v;
    for (auto _ : state) {
        GetValues(h, kMasterVolume, v, 2);
        benchmark::DoNotOptimize(v.data());
    }
    mixerClose(h);
}
BENCHMARK(BM_GetValue);

// Open, capabilities and close are all inside the loop. Each iteration therefore times the whole
// walk: every destination, each of its sources, and a value read for every control.
void BM_OpenAndWalkAllControls(benchmark::State& state) {
    for (auto _ : state) {
        HMIXER h = nullptr;
        mixerOpen(&h, 0, 0, 0, CALLBACK_NULL);
        MIXERCAPSA caps{};
        mixerGetDevCapsA(0, &caps, sizeof caps);
        for (DWORD d = 0; d < caps.cDestinations; ++d) {
            MIXERLINEA dest{};
            dest.cbStruct = sizeof dest;
            dest.dwDestination = d;
            mixerGetLineInfoA(reinterpret_cast<HMIXEROBJ>(h), &dest, MIXER_OBJECTF_HMIXER);
            // The bound is inclusive because s == 0 stands for the destination line itself and s
            // >= 1 for its source s-1. For example, two connections give three passes.
            for (DWORD s = 0; s <= dest.cConnections; ++s) {
                MIXERLINEA line = dest;
                if (s > 0) {
                    line.dwSource = s - 1;
                    mixerGetLineInfoA(reinterpret_cast<HMIXEROBJ>(h), &line,
                                      MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_SOURCE);
                }
                std::vector<MIXERCONTROLA> controls;
                GetAllControls(h, line, controls);
                for (const MIXERCONTROLA& c : controls) {
                    // Sizes the read the way the mixer layer does. A uniform control has one value
                    // for all channels, and a multiple-item control has one value per item per
                    // channel. For example, a uniform six-item control on a stereo line reads 1 *
                    // 6 values.
                    DWORD ch = (c.fdwControl & MIXERCONTROL_CONTROLF_UNIFORM) ? 1 : line.cChannels;
                    DWORD items = (c.fdwControl & MIXERCONTROL_CONTROLF_MULTIPLE) ? c.cMultipleItems : 0;
                    std::vector<LONG> v;
                    GetValues(h, c.dwControlID, v, ch, items);
                }
            }
        }
        mixerClose(h);
    }
}
BENCHMARK(BM_OpenAndWalkAllControls)->Unit(benchmark::kMicrosecond);

// Measures a round trip within one process: set the value, pump the event loop until the window
// records MM_MIXM_CONTROL_CHANGE, then read the value back.
void BM_SetNotifyGetOneProcess(benchmark::State& state) {
    ChangeWindow w;
    w.CreateHidden();
    HMIXER h = nullptr;
    mixerOpen(&h, 0, reinterpret_cast<DWORD_PTR>(w.GetSafeHwnd()), 0, CALLBACK_WINDOW);
    std::vector<LONG> v;
    LONG value = 0;
    for (auto _ : state) {
        w.changes.clear();
        // Writes a different value each round. The mask wraps it from 65535 back to 0, so it never
        // reaches 65536, which the service tests show is refused.
        value = (value + 1) & 0xFFFF;
        SetValues(h, kMasterVolume, {value}, 1);
        // Waits up to 1000 ms. On timeout the benchmark is marked as errored and the loop stops
        // instead of timing a lost message.
        if (!PumpUntil([&] { return !w.changes.empty(); }, 1000)) {
            state.SkipWithError("no change message");
            break;
        }
        GetValues(h, kMasterVolume, v, 2);
    }
    mixerClose(h);
}
BENCHMARK(BM_SetNotifyGetOneProcess)->Unit(benchmark::kMicrosecond);

// Set here; the peer receives the change message, reads the value back and reports it.
void BM_SetNotifyGetTwoProcesses(benchmark::State& state) {
    // The peer is started before the timed loop. "watch" makes it open its own handle with a
    // callback window, and "ready" must arrive within 5 s.
    PeerProcess peer(QM_MIXER_PEER);
    peer.Send("watch");
    if (peer.Expect("ready", 5000).empty()) {
        state.SkipWithError("peer did not start");
        return;
    }
    HMIXER h = nullptr;
    // This handle needs no callback, because timing ends when the peer reports "change". The peer
    // sends that only after reading the value back through its own handle.
    mixerOpen(&h, 0, 0, 0, CALLBACK_NULL);
    LONG value = 0;
    for (auto _ : state) {
        value = (value + 1) & 0xFFFF;
        SetValues(h, kMasterVolume, {value}, 1);
        // Expect skips any other output lines until one starts with "change". An empty result
        // means 2000 ms passed without one.
        if (peer.Expect("change", 2000).empty()) {
            state.SkipWithError("no change message in the peer");
            break;
        }
    }
    mixerClose(h);
}
BENCHMARK(BM_SetNotifyGetTwoProcesses)->Unit(benchmark::kMicrosecond);

}  // namespace
