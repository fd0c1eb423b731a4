// The mixer service's calls against the simulated card, as the mixer layer makes them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/mm/MixerDriver.h"
#include "platform/mm/tests/MixerTestSupport.h"
#include "sim/mixer/MixerFaults.h"

using namespace qm::mm;
using namespace qm::mm::test;

namespace {

// Unsetting QM_BOARD makes the default board profile apply. TearDown repeats the reset, so a test
// that sets faults or a board leaves nothing behind.
class MixerServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("QM_BOARD");
        qm::sim::ClearMixerFaults();
        ResetMixerDrivers();
    }
    void TearDown() override {
        qm::sim::ClearMixerFaults();
        ResetMixerDrivers();
        unsetenv("QM_BOARD");
    }

    // Turns a handle into the object argument that the query calls take together with
    // MIXER_OBJECTF_HMIXER.
    HMIXEROBJ Obj(HMIXER h) { return reinterpret_cast<HMIXEROBJ>(h); }

    // A negative source queries the destination dest itself; dwSource is then set to 0 and not
    // used. A source >= 0 queries that source of dest. EXPECT lets the caller continue with
    // whatever was filled in.
    MIXERLINEA Line(HMIXER h, DWORD dest, int source) {
        MIXERLINEA line{};
        line.cbStruct = sizeof line;
        line.dwDestination = dest;
        line.dwSource = source < 0 ? 0 : static_cast<DWORD>(source);
        EXPECT_EQ(mixerGetLineInfoA(Obj(h), &line,
                                    MIXER_OBJECTF_HMIXER |
                                        (source < 0 ? MIXER_GETLINEINFOF_DESTINATION : MIXER_GETLINEINFOF_SOURCE)),
                  MMSYSERR_NOERROR);
        return line;
    }

    // GetAllControls sizes the vector from line.cControls before the query. A failed call
    // therefore marks the test failed but still returns that many entries.
    std::vector<MIXERCONTROLA> Controls(HMIXER h, const MIXERLINEA& line) {
        std::vector<MIXERCONTROLA> controls;
        EXPECT_EQ(GetAllControls(h, line, controls), MMSYSERR_NOERROR);
        return controls;
    }
};

}  // namespace

TEST_F(MixerServiceTest, OneDeviceNamedAfterTheProduct) {
    // The simulated card is the only device. ID 0 answers, ID 1 is a bad device ID, and a null
    // caps pointer is refused.
    ASSERT_EQ(mixerGetNumDevs(), 1u);
    MIXERCAPSA caps{};
    ASSERT_EQ(mixerGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Quelmark DA461z Audio");
    EXPECT_EQ(caps.cDestinations, 2u);
    EXPECT_EQ(mixerGetDevCapsA(1, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(mixerGetDevCapsA(0, nullptr, sizeof caps), MMSYSERR_INVALPARAM);

    // A short structure gets only what fits.
    MIXERCAPSA small;
    // Fills the structure with a known byte so that any write beyond the size passed would be
    // visible.
    std::memset(&small, 0x55, sizeof small);
    // Passing the offset of szPname as the size lets the fields before the name, such as wPid, be
    // filled. The name's first byte keeps the fill byte.
    ASSERT_EQ(mixerGetDevCapsA(0, &small, offsetof(MIXERCAPSA, szPname)), MMSYSERR_NOERROR);
    EXPECT_EQ(small.wPid, caps.wPid);
    EXPECT_EQ(static_cast<unsigned char>(small.szPname[0]), 0x55);
}

TEST_F(MixerServiceTest, OpenCloseAndHandleChecks) {
    ChangeWindow w;
    ASSERT_TRUE(w.CreateHidden());
    HMIXER h = nullptr;
    ASSERT_EQ(mixerOpen(&h, 0, reinterpret_cast<DWORD_PTR>(w.GetSafeHwnd()), 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    ASSERT_NE(h, nullptr);
    UINT id = 99;
    // A handle maps back to device 0, and the same handle value is accepted where getting
    // capabilities expects a device ID.
    EXPECT_EQ(mixerGetID(Obj(h), &id, MIXER_OBJECTF_HMIXER), MMSYSERR_NOERROR);
    EXPECT_EQ(id, 0u);
    MIXERCAPSA caps{};
    EXPECT_EQ(mixerGetDevCapsA(reinterpret_cast<UINT_PTR>(h), &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(mixerClose(h), MMSYSERR_NOERROR);
    // Once a handle is closed it is invalid: a second close and any query on it both return
    // MMSYSERR_INVALHANDLE.
    EXPECT_EQ(mixerClose(h), MMSYSERR_INVALHANDLE);
    MIXERLINEA line{};
    line.cbStruct = sizeof line;
    EXPECT_EQ(mixerGetLineInfoA(Obj(h), &line, MIXER_OBJECTF_HMIXER), MMSYSERR_INVALHANDLE);

    HMIXER other = nullptr;
    EXPECT_EQ(mixerOpen(&other, 1, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    // Callback functions are not supported; only window and null callbacks are.
    EXPECT_EQ(mixerOpen(&other, 0, 0, 0, CALLBACK_FUNCTION), MMSYSERR_NOTSUPPORTED);
    // The window is destroyed at the end of the block, so the HWND names a window that no longer
    // exists. Opening with it is refused and other stays null.
    HWND gone = nullptr;
    {
        ChangeWindow temp;
        ASSERT_TRUE(temp.CreateHidden());
        gone = temp.GetSafeHwnd();
    }
    EXPECT_EQ(mixerOpen(&other, 0, reinterpret_cast<DWORD_PTR>(gone), 0, CALLBACK_WINDOW), MMSYSERR_INVALPARAM);
    EXPECT_EQ(other, nullptr);
    // A device id works where the service takes an object, as it does on the original platform.
    line.dwDestination = 1;
    // With no query bit set, the call returns the destination named by dwDestination. Destination
    // 1 reports the wave-in component type.
    EXPECT_EQ(mixerGetLineInfoA(reinterpret_cast<HMIXEROBJ>(0), &line, MIXER_OBJECTF_MIXER), MMSYSERR_NOERROR);
    EXPECT_EQ(line.dwComponentType, MIXERLINE_COMPONENTTYPE_DST_WAVEIN);
}

TEST_F(MixerServiceTest, WalkEveryLineAndControlAsTheMixerLayerDoes) {
    HMIXER h = nullptr;
    ASSERT_EQ(mixerOpen(&h, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    MIXERCAPSA caps{};
    ASSERT_EQ(mixerGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    size_t controls = 0;
    for (DWORD d = 0; d < caps.cDestinations; ++d) {
        MIXERLINEA dest = Line(h, d, -1);
        std::vector<MIXERLINEA> lines{dest};
        // Source indices run 0..cConnections-1. The destination was added first, so lines ends up
        // with cConnections + 1 entries.
        for (DWORD s = 0; s < dest.cConnections; ++s) {
            lines.push_back(Line(h, d, static_cast<int>(s)));
        }
        for (const MIXERLINEA& line : lines) {
            for (const MIXERCONTROLA& c : Controls(h, line)) {
                ++controls;
                // The value buffer as the mixer layer sizes it.
                DWORD channels = (c.fdwControl & MIXERCONTROL_CONTROLF_UNIFORM) ? 1 : line.cChannels;
                DWORD items = (c.fdwControl & MIXERCONTROL_CONTROLF_MULTIPLE) ? c.cMultipleItems : 0;
                std::vector<LONG> v;
                ASSERT_EQ(GetValues(h, c.dwControlID, v, channels, items), MMSYSERR_NOERROR) << c.szName;
                // Expects channels * max(items, 1) values. For example, a plain stereo control
                // gives 2 and a uniform six-item control gives 6.
                EXPECT_EQ(v.size(), channels * (items ? items : 1));
                if (items != 0) {
                    // For multiple-item controls the same details, with cbDetails set to the
                    // list-text size and the LISTTEXT flag, return one name per channel and item.
                    std::vector<MIXERCONTROLDETAILS_LISTTEXTA> texts(channels * items);
                    MIXERCONTROLDETAILS td = ValueDetails(c.dwControlID, channels, items, nullptr);
                    td.cbDetails = sizeof(MIXERCONTROLDETAILS_LISTTEXTA);
                    td.paDetails = texts.data();
                    ASSERT_EQ(mixerGetControlDetailsA(Obj(h), &td, MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_LISTTEXT),
                              MMSYSERR_NOERROR);
                    // The first item's name must equal the name of source 0 of the same
                    // destination, which ties item order to source order.
                    EXPECT_STREQ(texts[0].szName, Line(h, d, 0).szName);
                }
            }
        }
    }
    // More than 30 controls across the default board's two destinations.
    EXPECT_GT(controls, 30u);
    EXPECT_EQ(mixerClose(h), MMSYSERR_NOERROR);
}

TEST_F(MixerServiceTest, UniformAndMultipleItemCounts) {
    HMIXER h = nullptr;
    ASSERT_EQ(mixerOpen(&h, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    // Uses the first control of destination 1 as a uniform control with six items.
    std::vector<MIXERCONTROLA> rec = Controls(h, Line(h, 1, -1));
    const MIXERCONTROLA& mux = rec[0];
    // Uniform: one channel of six items, although the line is stereo.
    std::vector<LONG> v;
    // Reads with one channel even though the line is stereo, because the control is uniform.
    ASSERT_EQ(GetValues(h, mux.dwControlID, v, 1, mux.cMultipleItems), MMSYSERR_NOERROR);
    EXPECT_EQ(v.size(), 6u);
    ASSERT_EQ(SetValues(h, mux.dwControlID, {1, 0, 0, 0, 0, 0}, 1, 6), MMSYSERR_NOERROR);
    ASSERT_EQ(GetValues(h, mux.dwControlID, v, 1, 6), MMSYSERR_NOERROR);
    EXPECT_EQ(v, (std::vector<LONG>{1, 0, 0, 0, 0, 0}));
    // Not uniform: the stereo master volume keeps two values.
    std::vector<MIXERCONTROLA> master = Controls(h, Line(h, 0, -1));
    ASSERT_EQ(SetValues(h, master[0].dwControlID, {100, 200}, 2), MMSYSERR_NOERROR);
    ASSERT_EQ(GetValues(h, master[0].dwControlID, v, 2), MMSYSERR_NOERROR);
    EXPECT_EQ(v, (std::vector<LONG>{100, 200}));
    // 100 and 200 are accepted, but 65536 on the second channel is refused with MIXERR_INVALVALUE.
    EXPECT_EQ(SetValues(h, master[0].dwControlID, {100, 65536}, 2), MIXERR_INVALVALUE);
    mixerClose(h);
}

TEST_F(MixerServiceTest, StructureSizesAndPointersAreChecked) {
    HMIXER h = nullptr;
    ASSERT_EQ(mixerOpen(&h, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    MIXERLINEA line{};
    // A cbStruct four bytes short is refused, and so is a null structure pointer.
    line.cbStruct = sizeof line - 4;
    EXPECT_EQ(mixerGetLineInfoA(Obj(h), &line, MIXER_OBJECTF_HMIXER), MMSYSERR_INVALPARAM);
    EXPECT_EQ(mixerGetLineInfoA(Obj(h), nullptr, MIXER_OBJECTF_HMIXER), MMSYSERR_INVALPARAM);

    MIXERCONTROLA c{};
    MIXERLINECONTROLSA lc{};
    lc.cbStruct = sizeof lc;
    lc.dwLineID = 0xFFFF0000u;
    lc.cControls = 3;
    // The element size is one byte smaller than MIXERCONTROLA, and the call fails with
    // MMSYSERR_INVALPARAM.
    lc.cbmxctrl = sizeof c - 1;
    lc.pamxctrl = &c;
    EXPECT_EQ(mixerGetLineControlsA(Obj(h), &lc, MIXER_OBJECTF_HMIXER), MMSYSERR_INVALPARAM);

    LONG value = 0;
    MIXERCONTROLDETAILS d = ValueDetails(1, 1, 0, &value);
    // A cbStruct of 8 is too small for MIXERCONTROLDETAILS. On the set below, a null value buffer
    // is refused.
    d.cbStruct = 8;
    EXPECT_EQ(mixerGetControlDetailsA(Obj(h), &d, MIXER_OBJECTF_HMIXER), MMSYSERR_INVALPARAM);
    d = ValueDetails(1, 1, 0, nullptr);
    EXPECT_EQ(mixerSetControlDetails(Obj(h), &d, MIXER_OBJECTF_HMIXER), MMSYSERR_INVALPARAM);

    // Bits that name neither the object nor the query are refused.
    d = ValueDetails(1, 1, 0, &value);
    EXPECT_EQ(mixerGetControlDetailsA(Obj(h), &d, MIXER_OBJECTF_HMIXER | 0x100), MMSYSERR_INVALFLAG);
    line.cbStruct = sizeof line;
    EXPECT_EQ(mixerGetLineInfoA(Obj(h), &line, MIXER_OBJECTF_HMIXER | 0x00010000), MMSYSERR_INVALFLAG);
    // The same structure succeeds with valid flags, so each refusal above came from the stray bit
    // alone.
    EXPECT_EQ(mixerGetLineInfoA(Obj(h), &line, MIXER_OBJECTF_HMIXER), MMSYSERR_NOERROR);
    mixerClose(h);
}

// Each case sets QM_BOARD and resets the drivers so the profile is read again. "six", "noinfo" and
// "bogus" all give 12 playback sources, while "quad" and "stereo" give 9.
TEST_F(MixerServiceTest, BoardProfileComesFromTheEnvironment) {
    struct Case {
        const char* board;
        DWORD playbackSources;
    } cases[] = {{"six", 12}, {"noinfo", 12}, {"quad", 9}, {"stereo", 9}, {"bogus", 12}};
    for (const Case& c : cases) {
        setenv("QM_BOARD", c.board, 1);
        ResetMixerDrivers();
        HMIXER h = nullptr;
        ASSERT_EQ(mixerOpen(&h, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
        EXPECT_EQ(Line(h, 0, -1).cConnections, c.playbackSources) << c.board;
        mixerClose(h);
    }
}

TEST_F(MixerServiceTest, InjectedFaultsReachTheCaller) {
    // "mmfail:" followed by a call name makes that call fail. With a device count of 0, opening
    // device 0 reports a bad device ID.
    ASSERT_TRUE(qm::sim::SetMixerFaults("mmfail:mixerGetNumDevs"));
    EXPECT_EQ(mixerGetNumDevs(), 0u);
    HMIXER h = nullptr;
    EXPECT_EQ(mixerOpen(&h, 0, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);

    // The second fault setting replaces the first: the device count is 1 again and only open
    // fails, leaving h null.
    ASSERT_TRUE(qm::sim::SetMixerFaults("mmfail:mixerOpen"));
    EXPECT_EQ(mixerGetNumDevs(), 1u);
    EXPECT_EQ(mixerOpen(&h, 0, 0, 0, CALLBACK_NULL), MMSYSERR_ERROR);
    EXPECT_EQ(h, nullptr);

    // Comma-separated entries apply together here. Setting values fails with MMSYSERR_ERROR while
    // reads still succeed, and source 0 of destination 0 reports the short name "NA".
    ASSERT_TRUE(qm::sim::SetMixerFaults("mmfail:mixerSetControlDetails,na:Wave"));
    ASSERT_EQ(mixerOpen(&h, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(SetValues(h, 1, {5, 5}, 2), MMSYSERR_ERROR);
    std::vector<LONG> v;
    EXPECT_EQ(GetValues(h, 1, v, 2), MMSYSERR_NOERROR);
    EXPECT_STREQ(Line(h, 0, 0).szShortName, "NA");
    mixerClose(h);
}

TEST_F(MixerServiceTest, InstalledDriversReplaceTheSimulatedCard) {
    // An empty driver list leaves no devices. ResetMixerDrivers brings the simulated card back.
    InstallMixerDrivers({});
    EXPECT_EQ(mixerGetNumDevs(), 0u);
    ResetMixerDrivers();
    EXPECT_EQ(mixerGetNumDevs(), 1u);
}
