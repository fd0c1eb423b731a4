// CWssMixer on the simulated card, with the card's own faults: lines reporting "NA" and
// failing service calls.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "mixer/WssMixer.h"
#include "platform/mm/MixerDriver.h"
#include "platform/ui/EventLoop.h"
#include "sim/mixer/MixerFaults.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Name under which the simulated card is opened.
constexpr const char* kDevice = "Quelmark DA461z Audio";

class WssMixerSimTest : public ::testing::Test {
protected:
    // SetUp and TearDown both reset the event loop, the fault set and the installed drivers, so
    // faults and pending messages from one test never reach the next.
    void SetUp() override {
        qm::ui::EventLoop::Instance().Reset();
        qm::sim::ClearMixerFaults();
        qm::mm::ResetMixerDrivers();
    }
    void TearDown() override {
        qm::sim::ClearMixerFaults();
        qm::mm::ResetMixerDrivers();
        qm::ui::EventLoop::Instance().Reset();
    }
    // Fault text that fails to parse stops the test with the parser's error.
    static void Faults(const char* text) {
        std::string error;
        ASSERT_TRUE(qm::sim::SetMixerFaults(text, &error)) << error;
    }
    static void Pump() {
        // Pumps at most ten rounds and stops as soon as a round handles nothing, so a message that
        // keeps reposting cannot hang the test.
        for (int i = 0; i < 10 && qm::ui::EventLoop::Instance().PumpPending() > 0; ++i) {
        }
    }
    // The id of a control found by position.
    static DWORD ControlId(CMixer& mixer, DWORD destination, int source, DWORD index) {
        MixerControlRecord* control = nullptr;
        EXPECT_TRUE(mixer.GetLineControl(destination, source, index, &control));
        return control ? control->control.dwControlID : 0;
    }
};

// Every control that the device describes, in the order the mixer read them, is in the table,
// and the table walks them bucket by bucket, each bucket latest first.
TEST_F(WssMixerSimTest, TheControlTableHoldsEveryControlInBucketOrder) {
    CWssMixer mixer;
    ASSERT_TRUE(mixer.OpenDevice(kDevice));
    std::vector<DWORD> readOrder;
    for (DWORD d = 0; d < mixer.GetDestinationCount(); ++d) {
        // Starting at -1 visits each destination before its sources; the test takes this order as
        // the mixer's read order.
        for (int s = -1; s < static_cast<int>(mixer.GetSourceLineCount(d)); ++s) {
            MixerLineRecord* line = nullptr;
            ASSERT_TRUE(mixer.GetLine(d, s, &line));
            for (DWORD k = 0; k < line->line.cControls; ++k)
                readOrder.push_back(ControlId(mixer, d, s, k));
        }
    }
    // Requiring more than twenty controls keeps the bucket check from passing on a trivially small
    // table.
    ASSERT_GT(readOrder.size(), 20u);
    // If an id appeared twice, the map keeps its last position. The map's size is the count of
    // distinct ids that the walk must match.
    std::map<DWORD, std::size_t> position;
    for (std::size_t i = 0; i < readOrder.size(); ++i)
        position[readOrder[i]] = i;

    std::vector<DWORD> walk;
    mixer.GetControlTable().ForEach([&](DWORD id, MixerControlRecord*) { walk.push_back(id); });
    ASSERT_EQ(walk.size(), position.size());
    for (std::size_t i = 1; i < walk.size(); ++i) {
        // A bucket is (id >> 4) % 17. For example, 0x22 >> 4 is 2, giving bucket 2, and ids 0x10
        // to 0x1F all land in bucket 1.
        std::size_t before = (walk[i - 1] >> 4) % 17, now = (walk[i] >> 4) % 17;
        ASSERT_LE(before, now) << "bucket order broken at " << i;
        if (before == now) {
            // Within one bucket the walk must meet later-read ids first, because each insert goes
            // to the head.
            EXPECT_GT(position[walk[i - 1]], position[walk[i]]) << "head insertion broken at " << i;
        }
    }
}

TEST_F(WssMixerSimTest, ALineFaultedToNAIsKeptButNotFound) {
    // Makes the Wave line report the short name "NA".
    Faults("na:Wave");
    CWssMixer mixer;
    ASSERT_TRUE(mixer.OpenDevice(kDevice));
    MixerLineRecord* wave = nullptr;
    ASSERT_TRUE(mixer.GetLine(0, 0, &wave));
    EXPECT_STREQ(wave->line.szShortName, "NA");
    EXPECT_FALSE(wave->IsAvailable());
    // The NA line keeps its position but is read with no controls and left out of the id table;
    // the next source is unaffected.
    EXPECT_EQ(wave->line.cControls, 0u);
    EXPECT_FALSE(mixer.FindLine(wave->line.dwLineID, nullptr));
    MixerLineRecord* next = nullptr;
    ASSERT_TRUE(mixer.GetLine(0, 1, &next));
    EXPECT_TRUE(next->IsAvailable());
    EXPECT_TRUE(mixer.FindLine(next->line.dwLineID, nullptr));
}

TEST_F(WssMixerSimTest, AFailingValueCallFailsThatControlOnly) {
    // A fault-free mixer is opened first only to learn the ids of the destination's volume and
    // mute, since the faults name a control id.
    CWssMixer probe;
    ASSERT_TRUE(probe.OpenDevice(kDevice));
    const DWORD volume = ControlId(probe, 0, -1, 0);
    const DWORD mute = ControlId(probe, 0, -1, 1);
    // Both the get and the set of the volume id fail; every other control keeps working.
    char faults[96];
    std::snprintf(faults, sizeof faults, "mmfail:mixerGetControlDetails@%u,mmfail:mixerSetControlDetails@%u", volume,
                  volume);
    Faults(faults);
    CWssMixer mixer;
    ASSERT_TRUE(mixer.OpenDevice(kDevice));
    DWORD left = 12345, right = 12345;
    // The failed get leaves both outputs at their starting values.
    EXPECT_FALSE(mixer.GetValuePair(volume, &left, &right));
    EXPECT_EQ(left, 12345u);
    EXPECT_EQ(right, 12345u);
    EXPECT_FALSE(mixer.SetValuePair(volume, DWORD{1}, DWORD{1}));
    bool muted = true;
    // The mute sits on the same line as the volume, yet it still reads and writes.
    EXPECT_TRUE(mixer.SetValue(mute, false));
    EXPECT_TRUE(mixer.GetValue(mute, &muted));
    EXPECT_FALSE(muted);
}

TEST_F(WssMixerSimTest, AFailingOpenOrAMissingDevice) {
    struct Case {
        const char* faults;
        const char* message;
    };
    // Only a failing open prints, and it includes the device name. Failures while enumerating
    // devices print nothing and simply find no device.
    const Case cases[] = {
        {"mmfail:mixerOpen", "The specified audio mixer device could not be opened:\n\n\tQuelmark DA461z Audio\n\n"},
        {"mmfail:mixerGetNumDevs", ""},
        {"mmfail:mixerGetDevCaps", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        Faults(c.faults);
        CWssMixer mixer;
        CaptureStderr();
        EXPECT_FALSE(mixer.OpenDevice(kDevice));
        EXPECT_EQ(GetCapturedStderr(), c.message);
        // Every failed open leaves no destinations.
        EXPECT_EQ(mixer.GetDestinationCount(), 0u);
    }
}

// Reads the value back from inside the callback, through the mixer it was built with, and records
// what it saw.
class Follower : public CMixerClient {
public:
    explicit Follower(CMixer& mixer) { m_pMixer = &mixer; }
    void OnControlChange(DWORD controlId, DWORD flags) override {
        DWORD left = 0, right = 0;
        m_pMixer->GetValuePair(controlId, &left, &right);
        seen.push_back({controlId, flags, left, right});
    }
    void Exchange(BOOL) override {}
    struct Seen {
        DWORD id, flags, left, right;
    };
    std::vector<Seen> seen;
};

// A value written through one mixer object reaches the clients of every open mixer (the
// writer's included) as a change message on its callback window, and they read the new value.
TEST_F(WssMixerSimTest, AChangeArrivesAtEveryMixersClientsThroughItsCallbackWindow) {
    CWssMixer writer, other;
    ASSERT_TRUE(writer.OpenDevice(kDevice));
    ASSERT_TRUE(other.OpenDevice(kDevice));
    const DWORD volume = ControlId(writer, 0, 0, 0);
    Follower own(writer), foreign(other);
    // Each mixer gets its own client for the same control id.
    writer.Register(volume, &own);
    other.Register(volume, &foreign);

    // One set through the writer must notify the clients of both mixers, and nothing arrives until
    // the loop is pumped.
    ASSERT_TRUE(writer.SetValuePair(volume, DWORD{1111}, DWORD{2222}));
    Pump();
    ASSERT_EQ(own.seen.size(), 1u);
    ASSERT_EQ(foreign.seen.size(), 1u);
    EXPECT_EQ(foreign.seen[0].id, volume);
    // The flags are zero and both channels carry the written values, so the client read the new
    // state.
    EXPECT_EQ(foreign.seen[0].flags, 0u);
    EXPECT_EQ(foreign.seen[0].left, 1111u);
    EXPECT_EQ(foreign.seen[0].right, 2222u);
    EXPECT_EQ(own.seen[0].right, 2222u);
}

}  // namespace
