// Change messages: every open handle with a callback window hears of every committed change,
// in this process and in others, and values persist in the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/mm/MixerDriver.h"
#include "platform/mm/tests/MixerTestSupport.h"
#include "sim/mixer/MixerFaults.h"

using namespace qm::mm;
using namespace qm::mm::test;

namespace {

constexpr DWORD kMasterVolume = 1;  // destination 0, control 0, in every layout
// A single-channel control, written as 0 or 1 in these tests.
constexpr DWORD kMasterMute = 2;

// Each test starts and ends with a fresh driver set, and SetUp also clears injected faults. This
// keeps handles and simulated state from leaking from one test into the next.
class MixerNotifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        qm::sim::ClearMixerFaults();
        ResetMixerDrivers();
    }
    void TearDown() override { ResetMixerDrivers(); }

    // With a null window the handle is opened with CALLBACK_NULL and gets no change messages.
    // Otherwise the window becomes the callback target. EXPECT rather than ASSERT lets the test go
    // on even if the handle is null.
    static HMIXER Open(ChangeWindow* w) {
        HMIXER h = nullptr;
        DWORD_PTR cb = w != nullptr ? reinterpret_cast<DWORD_PTR>(w->GetSafeHwnd()) : 0;
        EXPECT_EQ(mixerOpen(&h, 0, cb, 0, w != nullptr ? CALLBACK_WINDOW : CALLBACK_NULL), MMSYSERR_NOERROR);
        return h;
    }
};

// Splits a peer reply on whitespace. For example, "change 1 123 1005" gives four words.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

// Takes the vector by value so sorting leaves the caller's copy alone. For an even count it picks
// the upper middle: 20 samples use index 10. An empty list returns 1e9 ms, so the frame check
// fails.
double MedianMs(std::vector<std::int64_t> ns) {
    std::sort(ns.begin(), ns.end());
    return ns.empty() ? 1e9 : static_cast<double>(ns[ns.size() / 2]) / 1e6;
}

}  // namespace

TEST_F(MixerNotifyTest, EveryWatchingHandleHearsOfAChangeTheSettersIncluded) {
    ChangeWindow a, b;
    ASSERT_TRUE(a.CreateHidden());
    ASSERT_TRUE(b.CreateHidden());
    HMIXER ha = Open(&a);
    HMIXER hb = Open(&b);
    HMIXER quiet = Open(nullptr);

    // The write goes through the handle with no callback, yet both watching handles are told. Each
    // message carries its own handle in wParam and the control ID in lParam.
    ASSERT_EQ(SetValues(quiet, kMasterVolume, {1000, 2000}, 2), MMSYSERR_NOERROR);
    ASSERT_TRUE(PumpUntil([&] { return !a.changes.empty() && !b.changes.empty(); }, 2000));
    EXPECT_EQ(a.changes[0].handle, reinterpret_cast<WPARAM>(ha));
    EXPECT_EQ(a.changes[0].controlId, static_cast<LPARAM>(kMasterVolume));
    EXPECT_EQ(b.changes[0].handle, reinterpret_cast<WPARAM>(hb));

    // The setter's own handle hears of it too; a closed handle no longer does.
    ASSERT_EQ(mixerClose(hb), MMSYSERR_NOERROR);
    a.changes.clear();
    b.changes.clear();
    ASSERT_EQ(SetValues(ha, kMasterMute, {1}, 1), MMSYSERR_NOERROR);
    ASSERT_TRUE(PumpUntil([&] { return !a.changes.empty(); }, 2000));
    EXPECT_EQ(a.changes[0].controlId, static_cast<LPARAM>(kMasterMute));
    // Drains anything still queued, so a late message to the closed handle's window would appear
    // before b is checked.
    qm::ui::EventLoop::Instance().PumpPending();
    EXPECT_TRUE(b.changes.empty());
    // Exactly one message arrives: the setter's handle is not told twice.
    EXPECT_EQ(a.changes.size(), 1u);

    // A refused write announces nothing.
    a.changes.clear();
    // 70000 is outside the accepted range, so the call fails with MIXERR_INVALVALUE. A 50 ms pump
    // is then enough to show that no message follows.
    EXPECT_EQ(SetValues(ha, kMasterVolume, {70000, 0}, 2), MIXERR_INVALVALUE);
    EXPECT_FALSE(PumpUntil([&] { return !a.changes.empty(); }, 50));
    mixerClose(ha);
    mixerClose(quiet);
}

TEST_F(MixerNotifyTest, ValuesSurviveReopeningAndAreSharedWithOtherProcesses) {
    HMIXER h = Open(nullptr);
    ASSERT_EQ(SetValues(h, kMasterVolume, {12345, 23456}, 2), MMSYSERR_NOERROR);
    ASSERT_EQ(mixerClose(h), MMSYSERR_NOERROR);
    // Drops all driver state, so the read below can only be answered from the persisted store.
    ResetMixerDrivers();  // a fresh device, as at the next start
    h = Open(nullptr);
    std::vector<LONG> v;
    ASSERT_EQ(GetValues(h, kMasterVolume, v, 2), MMSYSERR_NOERROR);
    EXPECT_EQ(v, (std::vector<LONG>{12345, 23456}));
    mixerClose(h);

    PeerProcess peer(QM_MIXER_PEER);
    ASSERT_TRUE(peer.Running());
    // The peer opens its own handle and reads control 1 with two channels from the store, which it
    // finds through the inherited environment.
    peer.Send("get 1 2");
    EXPECT_EQ(peer.Expect("value", 5000), "value 12345 23456");
}

TEST_F(MixerNotifyTest, AnotherProcessHearsOurChangesWithinAFrame) {
    PeerProcess peer(QM_MIXER_PEER);
    ASSERT_TRUE(peer.Running());
    peer.Send("watch");
    ASSERT_EQ(peer.Expect("ready", 5000), "ready");
    HMIXER h = Open(nullptr);
    std::vector<std::int64_t> latencies;
    for (int round = 0; round < 20; ++round) {
        const LONG value = 1000 + round;
        // The timestamp is taken before the set. The peer stamps arrival with the same
        // CLOCK_MONOTONIC clock, which is shared across processes, so the difference is the
        // latency from set to delivery.
        const std::int64_t t0 = MonotonicNs();
        ASSERT_EQ(SetValues(h, kMasterVolume, {value}, 1), MMSYSERR_NOERROR);
        // The peer replies "change ID T_NS V0". w[1] is the control ID, w[2] the peer's arrival
        // time and w[3] the value the peer read back.
        std::vector<std::string> w = Words(peer.Expect("change", 5000));
        ASSERT_EQ(w.size(), 4u) << "no change message in the peer";
        EXPECT_EQ(w[1], std::to_string(kMasterVolume));
        EXPECT_EQ(w[3], std::to_string(value)) << "the peer reads the new value";
        latencies.push_back(std::stoll(w[2]) - t0);
    }
    mixerClose(h);
    const double median = MedianMs(latencies);
    std::printf("set here -> message there: median %.3f ms, max %.3f ms\n", median,
                static_cast<double>(*std::max_element(latencies.begin(), latencies.end())) / 1e6);
    // Only the median of the 20 rounds is checked. A single slow round shows up in the printed
    // maximum but does not fail the test.
    EXPECT_LT(median, 16.0);
}

TEST_F(MixerNotifyTest, WeHearAnotherProcessesChangesWithinAFrame) {
    ChangeWindow w;
    ASSERT_TRUE(w.CreateHidden());
    HMIXER h = Open(&w);
    PeerProcess peer(QM_MIXER_PEER);
    ASSERT_TRUE(peer.Running());
    std::vector<std::int64_t> latencies;
    for (int round = 0; round < 20; ++round) {
        w.changes.clear();
        // Alternates mute between 0 and 1 across rounds: 0, 1, 0, and so on.
        peer.Send("set 2 " + std::to_string(round % 2));
        ASSERT_TRUE(PumpUntil([&] { return !w.changes.empty(); }, 5000)) << "round " << round;
        // The peer replies "set RC T_NS". RC must be 0 (success), and T_NS is the time taken just
        // before the peer's call.
        std::vector<std::string> reply = Words(peer.Expect("set", 5000));
        ASSERT_EQ(reply.size(), 3u);
        ASSERT_EQ(reply[1], "0");
        EXPECT_EQ(w.changes[0].controlId, static_cast<LPARAM>(kMasterMute));
        EXPECT_EQ(w.changes[0].handle, reinterpret_cast<WPARAM>(h));
        std::vector<LONG> v;
        ASSERT_EQ(GetValues(h, kMasterMute, v, 1), MMSYSERR_NOERROR);
        EXPECT_EQ(v[0], round % 2);
        // Latency is arrival here minus the peer's timestamp taken before its set call.
        latencies.push_back(w.changes[0].atNs - std::stoll(reply[2]));
    }
    mixerClose(h);
    const double median = MedianMs(latencies);
    std::printf("set there -> message here: median %.3f ms, max %.3f ms\n", median,
                static_cast<double>(*std::max_element(latencies.begin(), latencies.end())) / 1e6);
    EXPECT_LT(median, 16.0);
}
