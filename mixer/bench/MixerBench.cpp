// Opening the card's mixer device (reading its whole structure into the tables), and a value's
// round trip through the service and the callback window.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "mixer/WssMixer.h"
#include "platform/ui/EventLoop.h"

namespace {

constexpr const char* kDevice = "Quelmark DA461z Audio";

// Benchmarks never touch the user's store unless told to.
const int kStoreChosen = [] { return setenv("QM_REGISTRY", "/tmp/qm_mixer_bench.registry.db", 0); }();

void BM_OpenDevice(benchmark::State& state) {
    for (auto _ : state) {
        CWssMixer mixer;
        if (!mixer.OpenDevice(kDevice)) {
            state.SkipWithError("the mixer device could not be opened");
            return;
        }
        benchmark::DoNotOptimize(mixer.GetControlTable().Count());
    }
}
BENCHMARK(BM_OpenDevice)->Unit(benchmark::kMicrosecond);

// Reopening on a mixer whose callback window exists: the structure alone.
void BM_ReopenDevice(benchmark::State& state) {
    CWssMixer mixer;
    if (!mixer.OpenDevice(kDevice)) {
        state.SkipWithError("the mixer device could not be opened");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(mixer.OpenDevice(kDevice));
    state.counters["controls"] = static_cast<double>(mixer.GetControlTable().Count());
    state.counters["lines"] = static_cast<double>(mixer.GetLineTable().Count());
}
BENCHMARK(BM_ReopenDevice)->Unit(benchmark::kMicrosecond);

class ReadBack : public CMixerClient {
public:
    void OnControlChange(DWORD controlId, DWORD) override {
        DWORD left = 0, right = 0;
        m_pMixer->GetValuePair(controlId, &left, &right);
        last = left;
        ++calls;
    }
    void Exchange(BOOL) override {}
    void Use(CMixer* mixer) { m_pMixer = mixer; }
    DWORD last = 0;
    long calls = 0;
};

// Set a stereo volume, wait for the change message, and read the value back in the client, as
// a fader of the panel does.
void BM_SetNotifyGet(benchmark::State& state) {
    CWssMixer mixer;
    if (!mixer.OpenDevice(kDevice)) {
        state.SkipWithError("the mixer device could not be opened");
        return;
    }
    MixerControlRecord* volume = nullptr;
    if (!mixer.GetDestinationControl(0, 0, &volume) || volume->itemCount < 2) {
        state.SkipWithError("no stereo control on destination 0");
        return;
    }
    const DWORD id = volume->control.dwControlID;
    ReadBack client;
    client.Use(&mixer);
    mixer.Register(id, &client);
    auto& loop = qm::ui::EventLoop::Instance();
    DWORD value = 0;
    for (auto _ : state) {
        value = (value + 1) % (volume->control.Bounds.dwMaximum + 1);
        long before = client.calls;
        mixer.SetValuePair(id, value, value);
        while (client.calls == before)
            loop.PumpOnce(1000);
    }
    mixer.Unregister(id, &client);
}
BENCHMARK(BM_SetNotifyGet)->Unit(benchmark::kMicrosecond);

class Counter : public CMixerClient {
public:
    void OnControlChange(DWORD, DWORD) override { ++calls; }
    void Exchange(BOOL) override {}
    long calls = 0;
};

// The registry walk alone: eight clients of one control.
void BM_NotifyClients(benchmark::State& state) {
    CWssMixer mixer;
    Counter clients[8];
    for (auto& c : clients)
        mixer.Register(0x1234, &c);
    for (auto _ : state)
        benchmark::DoNotOptimize(mixer.NotifyClients(0x1234, 0));
}
BENCHMARK(BM_NotifyClients);

}  // namespace
