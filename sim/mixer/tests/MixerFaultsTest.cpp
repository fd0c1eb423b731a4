// Fault lists of the simulated mixer: parsing, and what the device does under them.
#include <gtest/gtest.h>

#include "sim/mixer/MixerFaults.h"
#include "sim/mixer/tests/SimMixerTestSupport.h"

using namespace qm::sim;
using namespace qm::sim::test;

// Items are comma separated and empty items are skipped; req: and prop: items parse but land in
// neither list. Parsing fails, naming the item in quotes, on an empty na:, an unknown call, an @
// with no number, trailing letters, or a number beyond 32 bits (99999999999 > 4294967295). The
// call name is also accepted in upper case with an A suffix, and disabled: takes only numbers,
// decimal or hex.
TEST(MixerFaults, ParsesItsOwnKindsAndLeavesOthersToTheDriver) {
    struct Case {
        const char* text;
        bool ok;
        size_t na;
        size_t failures;
    } cases[] = {
        {"", true, 0, 0},
        {"na:0x10004", true, 1, 0},
        {"na:Wave, na:5", true, 2, 0},
        {"mmfail:mixerOpen", true, 0, 1},
        {"mmfail:MIXERGETCONTROLDETAILSA@14", true, 0, 1},
        {"req:0x1D202F,prop:7,mmfail:mixerClose,,", true, 0, 1},
        {"na:", false, 0, 0},
        {"mmfail:mixerFly", false, 0, 0},
        {"mmfail:mixerOpen@", false, 0, 0},
        {"mmfail:mixerOpen@12x", false, 0, 0},
        {"mmfail:mixerOpen@99999999999", false, 0, 0},
        {"disabled:2,disabled:0x10", true, 0, 0},
        {"disabled:Mute", false, 0, 0},
    };
    for (const Case& c : cases) {
        MixerFaults f;
        std::string error;
        EXPECT_EQ(ParseMixerFaults(c.text, &f, &error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(f.naLines.size(), c.na) << c.text;
            EXPECT_EQ(f.failures.size(), c.failures) << c.text;
        } else {
            EXPECT_NE(error.find('"'), std::string::npos) << "the message names the item: " << error;
        }
    }
}

// na: matches a line by id or by name regardless of case (cd audio hits CD Audio). An @N suffix
// limits the failure to calls whose argument is N, so a call without an argument does not fail; a
// bare mmfail fails the call whatever its argument.
TEST(MixerFaults, MatchByIdNameAndCall) {
    MixerFaults f;
    ASSERT_TRUE(ParseMixerFaults("na:0x10004,na:cd audio,mmfail:mixerSetControlDetails@14,mmfail:mixerGetLineInfo",
                                 &f, nullptr));
    EXPECT_TRUE(f.LineIsNa(0x10004, "Line In", "Line In"));
    EXPECT_TRUE(f.LineIsNa(6, "CD Audio", "CD Audio"));
    EXPECT_FALSE(f.LineIsNa(0, "Wave", "Wave"));
    EXPECT_TRUE(f.CallFails(MixerCall::SetControlDetails, 14u));
    EXPECT_FALSE(f.CallFails(MixerCall::SetControlDetails, 15u));
    EXPECT_FALSE(f.CallFails(MixerCall::SetControlDetails));
    EXPECT_TRUE(f.CallFails(MixerCall::GetLineInfo, 3u));
    EXPECT_FALSE(f.CallFails(MixerCall::Open));
}

// An NA line keeps its full name but reports the short name NA; 0xFFFF0001 is the recording
// destination's line id. Control details fail only for control 4, so control 7 still reads.
TEST(MixerFaults, DeviceReportsNaLinesAndFailsChosenCalls) {
    auto m = MakeMixer(Board::SixChannel);
    ASSERT_TRUE(SetMixerFaults("na:Center Speaker,na:0xFFFF0001,mmfail:mixerGetControlDetails@4"));
    EXPECT_STREQ(Line(*m, 0, 3).szShortName, "NA");
    EXPECT_STREQ(Line(*m, 0, 3).szName, "Center Speaker");
    EXPECT_STREQ(Line(*m, 1, -1).szShortName, "NA");
    EXPECT_STRNE(Line(*m, 0, 4).szShortName, "NA");
    std::vector<LONG> v;
    EXPECT_EQ(Get(*m, 4, 2, v), MMSYSERR_ERROR);
    EXPECT_EQ(v, (std::vector<LONG>{-7, -7}));  // nothing written on failure
    EXPECT_EQ(Get(*m, 7, 2, v), MMSYSERR_NOERROR);

    // disabled:2 sets the DISABLED flag on control 2 alone; writing it is refused with
    // MMSYSERR_NOTSUPPORTED, while reading still works.
    ASSERT_TRUE(SetMixerFaults("disabled:2"));
    MIXERCONTROLA mute{};
    MIXERLINECONTROLSA lc{};
    lc.cbStruct = sizeof lc;
    lc.dwControlID = 2;
    lc.cControls = 1;
    lc.cbmxctrl = sizeof mute;
    lc.pamxctrl = &mute;
    ASSERT_EQ(m->GetLineControls(lc, MIXER_GETLINECONTROLSF_ONEBYID), MMSYSERR_NOERROR);
    EXPECT_EQ(mute.fdwControl, MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_DISABLED);
    EXPECT_EQ(Controls(*m, Line(*m, 0, -1))[0].fdwControl & MIXERCONTROL_CONTROLF_DISABLED, 0u);
    EXPECT_EQ(Set(*m, 2, {1}, 1), MMSYSERR_NOTSUPPORTED);
    ASSERT_EQ(Get(*m, 2, 1, v), MMSYSERR_NOERROR);
    EXPECT_EQ(v, (std::vector<LONG>{0})) << "a disabled control is readable and keeps its value";

    // A failing mixerGetNumDevs makes the device absent, and a failing mixerOpen makes Open return
    // MMSYSERR_ERROR.
    ASSERT_TRUE(SetMixerFaults("mmfail:mixerGetNumDevs,mmfail:mixerOpen"));
    EXPECT_FALSE(m->Present());
    EXPECT_EQ(m->Open(), MMSYSERR_ERROR);

    std::string error;
    EXPECT_FALSE(SetMixerFaults("mmfail:nope", &error));
    EXPECT_FALSE(m->Present()) << "a rejected list leaves the faults in force";
    // ClearMixerFaults undoes every fault: the device is present again, the center line gets its
    // short name back and control 2 loses the DISABLED flag.
    ClearMixerFaults();
    EXPECT_TRUE(m->Present());
    EXPECT_STREQ(Line(*m, 0, 3).szShortName, "Center");
    ASSERT_EQ(m->GetLineControls(lc, MIXER_GETLINECONTROLSF_ONEBYID), MMSYSERR_NOERROR);
    EXPECT_EQ(mute.fdwControl, MIXERCONTROL_CONTROLF_UNIFORM);
}
