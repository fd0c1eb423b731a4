// The mixer verbs in-process, on the simulated card: what set writes, and that bad input
// writes nothing. A second mixer object watches the device as another program would.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mixer/WssMixer.h"
#include "platform/mm/MixerDriver.h"
#include "platform/ui/EventLoop.h"
#include "tools/qmctl/MixerTarget.h"

namespace qmctl {
extern const Verb kGetVerb;
extern const Verb kSetVerb;
}  // namespace qmctl

namespace {

class MixerVerbs : public ::testing::Test {
protected:
    void SetUp() override {
        qm::ui::EventLoop::Instance().Reset();
        qm::mm::ResetMixerDrivers();
        ASSERT_TRUE(watcher.OpenDevice(qmctl::kProductName));
    }
    void TearDown() override { qm::ui::EventLoop::Instance().Reset(); }

    // All values of every control but the meters (which move by themselves), as the device
    // holds them now.
    std::vector<std::vector<DWORD>> Snapshot() {
        std::vector<std::vector<DWORD>> all;
        watcher.GetControlTable().ForEach([&](DWORD id, MixerControlRecord* control) {
            if ((control->control.dwControlType & MIXERCONTROL_CT_CLASS_MASK) == MIXERCONTROL_CT_CLASS_METER)
                return;
            std::vector<DWORD> values(control->itemCount);
            if (control->Values())
                watcher.GetValues(id, values.data(), static_cast<DWORD>(values.size() * sizeof(DWORD)));
            all.push_back(values);
        });
        return all;
    }
    std::vector<DWORD> Values(const std::string& name) {
        MixerControlRecord* control = qmctl::ResolveControl(watcher, name);
        std::vector<DWORD> values(control->itemCount);
        EXPECT_TRUE(watcher.GetValues(control->control.dwControlID, values.data(),
                                      static_cast<DWORD>(values.size() * sizeof(DWORD))));
        return values;
    }

    CWssMixer watcher;
};

TEST_F(MixerVerbs, SetWritesOneValuePerChannelOrItem) {
    ASSERT_EQ(qmctl::kSetVerb.run({"Wave/volume", "1000", "0x7D0"}), 0);
    EXPECT_EQ(Values("Wave/volume"), (std::vector<DWORD>{1000, 2000}));
    ASSERT_EQ(qmctl::kSetVerb.run({"Master Volume/mute", "1"}), 0);
    EXPECT_EQ(Values("Master Volume/mute"), (std::vector<DWORD>{1}));
    MixerControlRecord* mux = qmctl::ResolveControl(watcher, "Recording/mux");
    qmctl::Args select{"Recording/mux"};
    for (DWORD i = 0; i < mux->itemCount; ++i)
        select.push_back(i == 1 ? "1" : "0");
    ASSERT_EQ(qmctl::kSetVerb.run(select), 0);
    EXPECT_EQ(Values("Recording/mux")[1], 1u);
}

TEST_F(MixerVerbs, BadInputChangesNothing) {
    const std::vector<qmctl::Args> cases = {
        {"Wave/volume", "70000", "0"},       // first value out of range
        {"Wave/volume", "100", "65536"},     // last value out of range
        {"Wave/volume", "100"},              // too few
        {"Wave/volume", "100", "100", "1"},  // too many
        {"Wave/volume", "100", "1x"},        // malformed, after a good one
        {"Wave/mute", "-1"},
        {"Wave/Wave Peak", "0", "0"},        // a meter
        {"Wave/nothing", "1"},
        {"99999", "1"},
        {"Microphone/volume", "1"},          // under both destinations
    };
    const auto before = Snapshot();
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        EXPECT_THROW(qmctl::kSetVerb.run(args), qmctl::UsageError);
    }
    // The recording source picks exactly one item: none, or two, is bad input too.
    MixerControlRecord* mux = qmctl::ResolveControl(watcher, "Recording/mux");
    ASSERT_GE(mux->itemCount, 2u);
    for (DWORD ones : {0u, 2u}) {
        SCOPED_TRACE(ones);
        qmctl::Args select{"Recording/mux"};
        for (DWORD i = 0; i < mux->itemCount; ++i)
            select.push_back(i < ones ? "1" : "0");
        EXPECT_THROW(qmctl::kSetVerb.run(select), qmctl::UsageError);
    }
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(MixerVerbs, NamesResolveToTheControlTheyName) {
    struct Case {
        const char* name;
        DWORD destination;
        int source;
        DWORD index;
    };
    const Case cases[] = {
        {"Wave/Wave Volume", 0, 0, 0},
        {"WAVE/volume", 0, 0, 0},
        {"Master Volume/Wave/Volume", 0, 0, 0},
        {"Volume/Master Volume", 0, -1, 0},
        {"Master Volume/mute", 0, -1, 1},
        {"Recording/Microphone/Mic Volume", 1, 2, 1},
        {"Recording Control/Rec Source", 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MixerControlRecord* expected = nullptr;
        ASSERT_TRUE(watcher.GetLineControl(c.destination, c.source, c.index, &expected));
        EXPECT_EQ(qmctl::ResolveControl(watcher, c.name), expected);
        const std::string id = std::to_string(expected->control.dwControlID);
        EXPECT_EQ(qmctl::ResolveControl(watcher, id), expected);
    }
}

}  // namespace
