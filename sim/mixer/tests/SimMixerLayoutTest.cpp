// The simulated card's layout, checked the way the panel's pages search it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "sim/mixer/tests/SimMixerTestSupport.h"

using namespace qm::sim;
using namespace qm::sim::test;

namespace {

// One expected row of the playback destination: a source index and the component type the line at
// that index must report.
struct SourceRow {
    int source;
    DWORD type;
};

// Component types by source index: the renaming of line names and the hotkeys address the
// lines by these positions.
const SourceRow kSixChannelSources[] = {
    {0, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT},     {1, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT},
    {2, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT},     {3, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT},
    {4, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT},     {5, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT},
    {6, MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC}, {7, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},
    {8, MIXERLINE_COMPONENTTYPE_SRC_LINE},        {9, MIXERLINE_COMPONENTTYPE_SRC_ANALOG},
    {10, MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER}, {11, MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED},
};
// The four-channel layout, shared by the quad and stereo boards, has three wave outputs ahead of
// the other sources instead of six.
const SourceRow kFourChannelSources[] = {
    {0, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT},     {1, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT},
    {2, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT},     {3, MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC},
    {4, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},  {5, MIXERLINE_COMPONENTTYPE_SRC_LINE},
    {6, MIXERLINE_COMPONENTTYPE_SRC_ANALOG},      {7, MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER},
    {8, MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED},
};

// The first control of a type on a line; null when it has none.
const MIXERCONTROLA* OfType(const std::vector<MIXERCONTROLA>& controls, DWORD type) {
    // The pointer returned points into the caller's vector, so it is valid only while that vector
    // lives unchanged.
    for (const MIXERCONTROLA& c : controls) {
        if (c.dwControlType == type) {
            return &c;
        }
    }
    return nullptr;
}

}  // namespace

// Every board, NoInfo included, must report the same product name and ids and exactly two
// destinations.
TEST(SimMixerLayout, CapsNameTheProductOnEveryBoard) {
    for (Board board : {Board::SixChannel, Board::Quad, Board::Stereo, Board::NoInfo}) {
        auto m = MakeMixer(board);
        MIXERCAPSA caps{};
        ASSERT_EQ(m->GetCaps(caps), MMSYSERR_NOERROR);
        EXPECT_STREQ(caps.szPname, "Quelmark DA461z Audio");
        EXPECT_EQ(caps.cDestinations, 2u);
        EXPECT_EQ(caps.wMid, kManufacturerId);
        EXPECT_EQ(caps.wPid, kProductId);
    }
}

// NoInfo is checked against the six-channel table and Stereo against the four-channel one. On the
// playback destination the master line has id 0xFFFF0000 and each source's line id equals its
// source index. The short name must be strictly shorter than MIXER_SHORT_NAME_CHARS so that its
// terminating null fits.
TEST(SimMixerLayout, PlaybackSourcesSitWhereTheLineNamesExpectThem) {
    struct Case {
        Board board;
        const SourceRow* rows;
        size_t count;
    } cases[] = {
        {Board::SixChannel, kSixChannelSources, std::size(kSixChannelSources)},
        {Board::NoInfo, kSixChannelSources, std::size(kSixChannelSources)},
        {Board::Quad, kFourChannelSources, std::size(kFourChannelSources)},
        {Board::Stereo, kFourChannelSources, std::size(kFourChannelSources)},
    };
    for (const Case& c : cases) {
        auto m = MakeMixer(c.board);
        MIXERLINEA master = Line(*m, 0, -1);
        EXPECT_EQ(master.dwComponentType, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS);
        EXPECT_EQ(master.cConnections, c.count);
        EXPECT_EQ(master.dwLineID, 0xFFFF0000u);
        for (size_t k = 0; k < c.count; ++k) {
            MIXERLINEA line = Line(*m, 0, c.rows[k].source);
            EXPECT_EQ(line.dwComponentType, c.rows[k].type) << "source " << c.rows[k].source;
            EXPECT_EQ(line.dwLineID, static_cast<DWORD>(c.rows[k].source));
            EXPECT_NE(line.fdwLine & MIXERLINE_LINEF_SOURCE, 0u);
            EXPECT_EQ(line.dwUser & 1, 0u);  // the not-available bit is the panel's to set
            EXPECT_LT(std::strlen(line.szShortName), size_t{MIXER_SHORT_NAME_CHARS});
        }
    }
}

// Source 0 is also a wave output, but its line id is 0, so the page skips it and finds sources 1
// to 5; each of them must carry both a volume and a mute.
TEST(SimMixerLayout, SixChannelPlaybackFindsMasterAndFiveWaveOutputs) {
    // The six-slot page takes wave-output lines whose id is not 0, in source order.
    auto m = MakeMixer(Board::SixChannel);
    MIXERLINEA master = Line(*m, 0, -1);
    std::vector<std::string> names;
    for (DWORD j = 0; j < master.cConnections; ++j) {
        MIXERLINEA line = Line(*m, 0, static_cast<int>(j));
        if (line.dwComponentType == MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT && line.dwLineID != 0) {
            names.push_back(line.szShortName);
            std::vector<MIXERCONTROLA> controls = Controls(*m, line);
            EXPECT_NE(OfType(controls, MIXERCONTROL_CONTROLTYPE_VOLUME), nullptr) << line.szShortName;
            EXPECT_NE(OfType(controls, MIXERCONTROL_CONTROLTYPE_MUTE), nullptr) << line.szShortName;
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Front", "Rear", "Center", "Subwoofer", "Headphones"}));
}

// Besides requiring every wanted type, the test requires an ONOFF control with the expected boost
// id, sitting on the microphone source.
TEST(SimMixerLayout, FourChannelPlaybackHasEveryWantedLineAndTheBoostId) {
    const DWORD wanted[] = {MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, MIXERLINE_COMPONENTTYPE_SRC_LINE,
                            MIXERLINE_COMPONENTTYPE_SRC_ANALOG, MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER,
                            MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE};
    // Windows XP numbers the boost switch 14; Windows 2000 and 98 number it 16.
    for (auto [swap, boostId] : {std::pair{false, 14u}, std::pair{true, 16u}}) {
        auto m = MakeMixer(Board::Quad, swap);
        MIXERLINEA master = Line(*m, 0, -1);
        std::set<DWORD> found;
        const MIXERCONTROLA* boost = nullptr;
        // The control vectors are kept because boost points into one of them. Moving the inner
        // vectors as keep grows leaves their element buffers in place, and the pointer with them.
        std::vector<std::vector<MIXERCONTROLA>> keep;
        for (DWORD j = 0; j < master.cConnections; ++j) {
            MIXERLINEA line = Line(*m, 0, static_cast<int>(j));
            found.insert(line.dwComponentType);
            keep.push_back(Controls(*m, line));
            for (const MIXERCONTROLA& c : keep.back()) {
                if (c.dwControlType == MIXERCONTROL_CONTROLTYPE_ONOFF && c.dwControlID == boostId) {
                    boost = &c;
                    EXPECT_EQ(line.dwComponentType, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE);
                }
            }
        }
        for (DWORD type : wanted) {
            EXPECT_TRUE(found.count(type)) << std::hex << type;
        }
        EXPECT_NE(boost, nullptr) << "boost id " << boostId;
    }
}

// Each slot gives a source and the positions of its volume and mute in the control list. The
// microphone (source 7) holds them at 2 and 3, because position 1 is its on/off switch.
TEST(SimMixerLayout, SourcesPageFindsVolumeAndMuteAtItsFixedPositions) {
    struct Slot {
        int source;
        int volume;
        int mute;
    } slots[] = {{0, 0, 1}, {10, 0, 1}, {9, 0, 1}, {6, 0, 1}, {8, 0, 1}, {7, 2, 3}, {11, 0, 1}};
    auto m = MakeMixer(Board::SixChannel);
    for (const Slot& s : slots) {
        std::vector<MIXERCONTROLA> controls = Controls(*m, Line(*m, 0, s.source));
        ASSERT_GT(controls.size(), static_cast<size_t>(s.mute)) << s.source;
        EXPECT_EQ(controls[s.volume].dwControlType, MIXERCONTROL_CONTROLTYPE_VOLUME) << s.source;
        EXPECT_EQ(controls[s.mute].dwControlType, MIXERCONTROL_CONTROLTYPE_MUTE) << s.source;
    }
    std::vector<MIXERCONTROLA> mic = Controls(*m, Line(*m, 0, 7));
    EXPECT_EQ(mic[1].dwControlType, MIXERCONTROL_CONTROLTYPE_ONOFF);
    // The digital input is the first source of type 0x1000, with a volume and a mute.
    MIXERLINEA digital = Line(*m, 0, 11);
    // 0x1000 is the value of MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED, the type of source 11 in the
    // six-channel table.
    EXPECT_EQ(digital.dwComponentType, 0x1000u);
    std::vector<MIXERCONTROLA> dc = Controls(*m, digital);
    EXPECT_NE(OfType(dc, MIXERCONTROL_CONTROLTYPE_VOLUME), nullptr);
    EXPECT_NE(OfType(dc, MIXERCONTROL_CONTROLTYPE_MUTE), nullptr);
}

// Position -1 is the master line. The six-channel order visits the master, wave outputs 1 to 5,
// wave output 0 and then the other sources; the stereo board, on the four-channel layout, does the
// same with its three wave outputs. Every position needs a volume with a nonzero cSteps, since a
// hotkey step divides the range by it.
TEST(SimMixerLayout, HotkeyPositionsReachASteppedVolumeAndAMute) {
    struct Position {
        int source;
        int volume;
        int mute;
    };
    const Position six[] = {{-1, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {4, 0, 1}, {5, 0, 1}, {0, 0, 1},
                            {10, 0, 1}, {9, 0, 1},  {6, 0, 1}, {8, 0, 1}, {7, 2, 3}, {11, 0, 1}};
    const Position four[] = {{-1, 0, 1}, {1, 0, 1}, {2, 0, 1}, {0, 0, 1}, {3, 0, 1},
                             {5, 0, 1},  {6, 0, 1}, {7, 0, 1}, {4, 2, 3}, {8, 0, 1}};
    struct Case {
        Board board;
        const Position* positions;
        size_t count;
    } cases[] = {{Board::SixChannel, six, std::size(six)}, {Board::Stereo, four, std::size(four)}};
    for (const Case& c : cases) {
        auto m = MakeMixer(c.board);
        for (size_t k = 0; k < c.count; ++k) {
            const Position& p = c.positions[k];
            std::vector<MIXERCONTROLA> controls = Controls(*m, Line(*m, 0, p.source));
            ASSERT_GT(controls.size(), static_cast<size_t>(p.mute)) << "position " << k;
            const MIXERCONTROLA& volume = controls[p.volume];
            EXPECT_EQ(volume.dwControlType, MIXERCONTROL_CONTROLTYPE_VOLUME) << "position " << k;
            EXPECT_GT(volume.Metrics.cSteps, 0u) << "the step is the range divided by cSteps";
            EXPECT_EQ(controls[p.mute].dwControlType, MIXERCONTROL_CONTROLTYPE_MUTE) << "position " << k;
        }
    }
}

// The recording destination has six sources whose component types follow wanted. Its control 0 is
// a uniform multiple-item MUX with one item per source, and item j's list text must match source j
// by name, line id and component type.
TEST(SimMixerLayout, RecordingMultiplexerListsTheRecordingSourcesByName) {
    for (Board board : {Board::SixChannel, Board::Quad}) {
        auto m = MakeMixer(board);
        MIXERLINEA rec = Line(*m, 1, -1);
        EXPECT_EQ(rec.dwComponentType, MIXERLINE_COMPONENTTYPE_DST_WAVEIN);
        ASSERT_EQ(rec.cConnections, 6u);
        std::vector<MIXERCONTROLA> controls = Controls(*m, rec);
        ASSERT_FALSE(controls.empty());
        const MIXERCONTROLA& mux = controls[0];
        ASSERT_EQ(mux.dwControlType, MIXERCONTROL_CONTROLTYPE_MUX);
        EXPECT_EQ(mux.fdwControl, MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_MULTIPLE);
        EXPECT_EQ(mux.cMultipleItems, rec.cConnections);

        // LISTTEXT fills one text per item; a single channel is requested because the MUX is
        // uniform.
        std::vector<MIXERCONTROLDETAILS_LISTTEXTA> texts(mux.cMultipleItems);
        MIXERCONTROLDETAILS d = Details(mux.dwControlID, 1, mux.cMultipleItems, texts.data(),
                                        sizeof(MIXERCONTROLDETAILS_LISTTEXTA));
        ASSERT_EQ(m->GetControlDetails(d, MIXER_GETCONTROLDETAILSF_LISTTEXT), MMSYSERR_NOERROR);
        const DWORD wanted[] = {MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, MIXERLINE_COMPONENTTYPE_SRC_ANALOG,
                                MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC,
                                MIXERLINE_COMPONENTTYPE_SRC_LINE, MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED};
        // Each recording source must also have a volume. Afterwards source 2, the microphone, must
        // have its on/off boost as control 0, whereas on the playback microphone it sits at
        // position 1.
        for (DWORD j = 0; j < rec.cConnections; ++j) {
            MIXERLINEA src = Line(*m, 1, static_cast<int>(j));
            EXPECT_EQ(src.dwComponentType, wanted[j]);
            EXPECT_STREQ(texts[j].szName, src.szName);
            EXPECT_EQ(texts[j].dwParam1, src.dwLineID);
            EXPECT_EQ(texts[j].dwParam2, src.dwComponentType);
            EXPECT_NE(OfType(Controls(*m, src), MIXERCONTROL_CONTROLTYPE_VOLUME), nullptr);
        }
        // The record page's boost is control 0 of the microphone source.
        EXPECT_EQ(Controls(*m, Line(*m, 1, 2))[0].dwControlType, MIXERCONTROL_CONTROLTYPE_ONOFF);
    }
}

// Within one layout, control ids must be nonzero and distinct, and store names distinct. A second
// build of the same layout must map each id to the same store name, so values kept in the store by
// name stay with their control.
TEST(SimMixerLayout, ControlIdsAreUniqueNonZeroAndStable) {
    for (Board board : {Board::SixChannel, Board::Quad}) {
        SimLayout a = MakeLayout(board, false);
        SimLayout b = MakeLayout(board, false);
        std::set<DWORD> ids;
        std::set<std::string> storeNames;
        size_t count = 0;
        for (const SimLine* line : a.AllLines()) {
            for (const SimControl& c : line->controls) {
                EXPECT_NE(c.id, 0u);
                ids.insert(c.id);
                storeNames.insert(c.storeName);
                ++count;
                const SimControl* again = b.FindControl(c.id);
                ASSERT_NE(again, nullptr);
                EXPECT_EQ(again->storeName, c.storeName);
            }
        }
        EXPECT_EQ(ids.size(), count);
        EXPECT_EQ(storeNames.size(), count);
    }
}

// Line id 0x00010002 belongs to destination 1, source 2, as the lookup reports. A COMPONENTTYPE
// lookup for DST_WAVEIN yields the recording destination, id 0xFFFF0001, whose target is wave
// input on this device.
TEST(SimMixerLayout, LineLookupsAndTheirErrors) {
    auto m = MakeMixer(Board::SixChannel);
    MIXERLINEA line{};
    line.cbStruct = sizeof line;
    line.dwLineID = 0x00010002;  // recording microphone
    ASSERT_EQ(m->GetLineInfo(line, MIXER_GETLINEINFOF_LINEID), MMSYSERR_NOERROR);
    EXPECT_EQ(line.dwDestination, 1u);
    EXPECT_EQ(line.dwSource, 2u);
    EXPECT_EQ(line.dwComponentType, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE);

    line = MIXERLINEA{};
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
    ASSERT_EQ(m->GetLineInfo(line, MIXER_GETLINEINFOF_COMPONENTTYPE), MMSYSERR_NOERROR);
    EXPECT_EQ(line.dwLineID, 0xFFFF0001u);
    EXPECT_EQ(line.Target.dwType, MIXERLINE_TARGETTYPE_WAVEIN);
    EXPECT_STREQ(line.Target.szPname, "Quelmark DA461z Audio");

    // Destination 2 does not exist, since there are two. Source 12 is one past the six-channel
    // board's last source, 11. Line id 0x00050000 is unknown. Flag value 7 names no lookup kind,
    // so it gives MMSYSERR_INVALFLAG rather than a line error.
    MMRESULT rc = 0;
    Line(*m, 2, -1, &rc);
    EXPECT_EQ(rc, MIXERR_INVALLINE);
    Line(*m, 0, 12, &rc);
    EXPECT_EQ(rc, MIXERR_INVALLINE);
    line.dwLineID = 0x00050000;
    EXPECT_EQ(m->GetLineInfo(line, MIXER_GETLINEINFOF_LINEID), MIXERR_INVALLINE);
    EXPECT_EQ(m->GetLineInfo(line, 7), MMSYSERR_INVALFLAG);
}

// ONEBYID also reports the owning line in lc.dwLineID: control 1 is the master volume, with a
// range of 0 to 65535 and more than one step.
TEST(SimMixerLayout, ControlLookupsByIdAndType) {
    auto m = MakeMixer(Board::SixChannel);
    MIXERCONTROLA control{};
    MIXERLINECONTROLSA lc{};
    lc.cbStruct = sizeof lc;
    lc.cControls = 1;
    lc.cbmxctrl = sizeof control;
    lc.pamxctrl = &control;
    lc.dwControlID = 1;
    ASSERT_EQ(m->GetLineControls(lc, MIXER_GETLINECONTROLSF_ONEBYID), MMSYSERR_NOERROR);
    EXPECT_EQ(lc.dwLineID, 0xFFFF0000u);
    EXPECT_EQ(control.dwControlType, MIXERCONTROL_CONTROLTYPE_VOLUME);
    EXPECT_EQ(control.cbStruct, sizeof control);  // filled in, though the caller left it 0
    EXPECT_EQ(control.Bounds.dwMinimum, 0u);
    EXPECT_EQ(control.Bounds.dwMaximum, 65535u);
    EXPECT_GT(control.Metrics.cSteps, 1u);

    // ONEBYTYPE searches only the given line: the playback microphone has an on/off, which is
    // uniform, but no bass.
    lc.dwLineID = 7;  // the microphone source of the playback destination
    lc.dwControlType = MIXERCONTROL_CONTROLTYPE_ONOFF;
    ASSERT_EQ(m->GetLineControls(lc, MIXER_GETLINECONTROLSF_ONEBYTYPE), MMSYSERR_NOERROR);
    EXPECT_EQ(control.fdwControl, MIXERCONTROL_CONTROLF_UNIFORM);
    lc.dwControlType = MIXERCONTROL_CONTROLTYPE_BASS;
    EXPECT_EQ(m->GetLineControls(lc, MIXER_GETLINECONTROLSF_ONEBYTYPE), MIXERR_INVALCONTROL);
    // An unknown control id gives MIXERR_INVALCONTROL and an unknown line gives MIXERR_INVALLINE.
    // ALL with room for fewer controls than the line has gives MMSYSERR_INVALPARAM.
    lc.dwControlID = 999;
    EXPECT_EQ(m->GetLineControls(lc, MIXER_GETLINECONTROLSF_ONEBYID), MIXERR_INVALCONTROL);
    lc.dwLineID = 0x00000063;
    EXPECT_EQ(m->GetLineControls(lc, MIXER_GETLINECONTROLSF_ALL), MIXERR_INVALLINE);
    lc.dwLineID = 0xFFFF0000u;
    lc.cControls = 1;  // the master line has three controls
    EXPECT_EQ(m->GetLineControls(lc, MIXER_GETLINECONTROLSF_ALL), MMSYSERR_INVALPARAM);
}

// Renumbering leaves the six-channel layout alone: for every id below 64, both builds either lack
// the control or hold it under the same store name. On the quad board, id 16 becomes the on/off
// boost.
TEST(SimMixerLayout, OnlyTheFourChannelBoostIsRenumbered) {
    SimLayout plain = MakeLayout(Board::SixChannel, false);
    SimLayout older = MakeLayout(Board::SixChannel, true);
    for (DWORD id = 1; id < 64; ++id) {
        const SimControl* a = plain.FindControl(id);
        const SimControl* b = older.FindControl(id);
        ASSERT_EQ(a == nullptr, b == nullptr) << id;
        if (a != nullptr) {
            EXPECT_EQ(a->storeName, b->storeName) << id;
        }
    }
    const SimLayout quad = MakeLayout(Board::Quad, true);
    const SimControl* boost = quad.FindControl(16);
    ASSERT_NE(boost, nullptr);
    EXPECT_EQ(boost->type, MIXERCONTROL_CONTROLTYPE_ONOFF);
}

// QM_WINVER takes forms such as nt-5.0 and 9x-4.10; only those two ask for id 16, while other
// versions and an unset variable do not. The variable is unset afterwards so that later tests see
// the default.
TEST(SimMixerLayout, OlderSystemsNumberTheBoostSixteen) {
    const std::pair<const char*, bool> cases[] = {{"nt-5.1", false}, {"nt-5.0", true},  {"nt-4.0", false},
                                                  {"9x-4.0", false}, {"9x-4.10", true}, {"9x-4.90", false}};
    for (const auto& [version, sixteen] : cases) {
        setenv("QM_WINVER", version, 1);
        EXPECT_EQ(SystemNumbersBoostSixteen(), sixteen) << version;
    }
    unsetenv("QM_WINVER");
    EXPECT_FALSE(SystemNumbersBoostSixteen());
}
