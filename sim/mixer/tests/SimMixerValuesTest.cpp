// Control values of the simulated mixer: reading, writing, bounds, multiplexers and meters.
#include <gtest/gtest.h>

#include <algorithm>

#include "sim/mixer/tests/SimMixerTestSupport.h"

using namespace qm::sim;
using namespace qm::sim::test;

namespace {

// Ids in the six-channel layout (stable, see the layout test).
DWORD IdOf(SimMixer& m, DWORD dest, int source, int index) {
    // Looks the control up by position on the line each time, so the ids come from the layout the
    // mixer reports.
    MIXERLINEA line = Line(m, dest, source);
    // .at throws when index is past the line's controls, and also when Controls came back empty
    // after a failed query.
    return Controls(m, line).at(static_cast<size_t>(index)).dwControlID;
}

}  // namespace

// The wave line's volume is stereo here, so two-channel writes keep left and right apart, as the
// 1000/60000 pair shows.
TEST(SimMixerValues, StereoVolumeKeepsEachChannel) {
    auto m = MakeMixer(Board::SixChannel);
    DWORD wave = IdOf(*m, 0, 0, 0);
    ASSERT_EQ(Set(*m, wave, {1000, 60000}, 2), MMSYSERR_NOERROR);
    std::vector<LONG> v;
    ASSERT_EQ(Get(*m, wave, 2, v), MMSYSERR_NOERROR);
    EXPECT_EQ(v, (std::vector<LONG>{1000, 60000}));
    // One channel given: the value goes to both; read with one channel gives the left.
    ASSERT_EQ(Set(*m, wave, {1234}, 1), MMSYSERR_NOERROR);
    ASSERT_EQ(Get(*m, wave, 2, v), MMSYSERR_NOERROR);
    EXPECT_EQ(v, (std::vector<LONG>{1234, 1234}));
    ASSERT_EQ(Get(*m, wave, 1, v), MMSYSERR_NOERROR);
    EXPECT_EQ(v, (std::vector<LONG>{1234}));
}

// The valid range is 0..65535 per channel, and a refused write must leave both stored channels at
// 500/600 rather than changing one of them.
TEST(SimMixerValues, OutOfBoundsValuesAreRefusedAndChangeNothing) {
    auto m = MakeMixer(Board::SixChannel);
    DWORD master = IdOf(*m, 0, -1, 0);
    ASSERT_EQ(Set(*m, master, {500, 600}, 2), MMSYSERR_NOERROR);
    // The three pairs are over the maximum on the left, negative on the right, and the most
    // negative LONG on the left.
    const std::vector<LONG> bad[] = {{65536, 10}, {10, -1}, {static_cast<LONG>(0x80000000u), 0}};
    for (const auto& values : bad) {
        EXPECT_EQ(Set(*m, master, values, 2), MIXERR_INVALVALUE);
    }
    std::vector<LONG> v;
    ASSERT_EQ(Get(*m, master, 2, v), MMSYSERR_NOERROR);
    EXPECT_EQ(v, (std::vector<LONG>{500, 600}));
    EXPECT_EQ(Set(*m, master, {0, 65535}, 2), MMSYSERR_NOERROR);  // the bounds themselves are fine
}

// Any nonzero switch value is stored as 1, so writing 42 reads back as 1.
TEST(SimMixerValues, SwitchesStoreZeroOrOne) {
    auto m = MakeMixer(Board::SixChannel);
    DWORD mute = IdOf(*m, 0, -1, 1);
    std::vector<LONG> v;
    ASSERT_EQ(Get(*m, mute, 1, v), MMSYSERR_NOERROR);
    EXPECT_EQ(v[0], 0);
    ASSERT_EQ(Set(*m, mute, {42}, 1), MMSYSERR_NOERROR);
    ASSERT_EQ(Get(*m, mute, 1, v), MMSYSERR_NOERROR);
    EXPECT_EQ(v[0], 1);
}

// The recording multiplexer is read as one channel with six items, one flag per selectable source.
TEST(SimMixerValues, MultiplexerSelectsExactlyOneItem) {
    auto m = MakeMixer(Board::SixChannel);
    DWORD mux = IdOf(*m, 1, -1, 0);
    std::vector<LONG> v;
    ASSERT_EQ(Get(*m, mux, 1, v, 6), MMSYSERR_NOERROR);
    EXPECT_EQ(v, (std::vector<LONG>{0, 0, 1, 0, 0, 0}));  // the microphone records by default

    struct Case {
        std::vector<LONG> given;
        MMRESULT rc;
        std::vector<LONG> after;
    } cases[] = {
        {{0, 0, 0, 1, 0, 0}, MMSYSERR_NOERROR, {0, 0, 0, 1, 0, 0}},
        {{0, 0, 0, 0, 0, 0}, MIXERR_INVALVALUE, {0, 0, 0, 1, 0, 0}},   // nothing selected: refused
        {{0, 1, 0, 0, 1, 0}, MMSYSERR_NOERROR, {0, 1, 0, 0, 0, 0}},    // several: the first wins
        {{0, 0, 0, 0, 0, 7}, MMSYSERR_NOERROR, {0, 0, 0, 0, 0, 1}},
    };
    // All cases run against the same mixer in order, so each expected result builds on the one
    // before. The refused all-zero write, for instance, still reads {0,0,0,1,0,0} from the first
    // case.
    for (const Case& c : cases) {
        EXPECT_EQ(Set(*m, mux, c.given, 1, 6), c.rc);
        ASSERT_EQ(Get(*m, mux, 1, v, 6), MMSYSERR_NOERROR);
        EXPECT_EQ(v, c.after);
    }
}

// The buffer of 64 LONGs is larger than any case needs, so only the shape given in the details
// decides the result. A cb of 8 fails because a value detail is 4 bytes, query 5 is not a known
// flag, and 4242 is not a control id.
TEST(SimMixerValues, DetailsOfTheWrongShapeAreRejected) {
    auto m = MakeMixer(Board::Quad);
    DWORD mux = IdOf(*m, 1, -1, 0);
    DWORD volume = IdOf(*m, 0, -1, 0);
    std::vector<LONG> buffer(64);
    struct Case {
        DWORD id;
        DWORD channels;
        DWORD items;
        DWORD cb;
        DWORD query;
        MMRESULT rc;
    } cases[] = {
        {volume, 3, 0, 4, MIXER_GETCONTROLDETAILSF_VALUE, MMSYSERR_INVALPARAM},   // neither 1 nor the line's 2
        {mux, 1, 5, 4, MIXER_GETCONTROLDETAILSF_VALUE, MMSYSERR_INVALPARAM},      // wrong item count
        {volume, 2, 3, 4, MIXER_GETCONTROLDETAILSF_VALUE, MMSYSERR_INVALPARAM},   // items on a plain control
        {volume, 2, 0, 8, MIXER_GETCONTROLDETAILSF_VALUE, MMSYSERR_INVALPARAM},
        {volume, 2, 0, 72, MIXER_GETCONTROLDETAILSF_LISTTEXT, MMSYSERR_INVALPARAM},  // no item texts
        {volume, 2, 0, 4, 5, MMSYSERR_INVALFLAG},
        {4242, 1, 0, 4, MIXER_GETCONTROLDETAILSF_VALUE, MIXERR_INVALCONTROL},
    };
    for (const Case& c : cases) {
        MIXERCONTROLDETAILS d = Details(c.id, c.channels, c.items, buffer.data(), c.cb);
        EXPECT_EQ(m->GetControlDetails(d, c.query), c.rc) << c.id << " " << c.channels << " " << c.items;
    }
}

// With these numbers the wave peak reads half the volume per channel: 40000 gives 20000 and 20000
// gives 10000. Mute drops the meter to zero, and a meter refuses writes with
// MMSYSERR_NOTSUPPORTED.
TEST(SimMixerValues, MetersAreReadOnlyAndFollowVolumeAndMute) {
    auto m = MakeMixer(Board::SixChannel);
    DWORD waveVolume = IdOf(*m, 0, 0, 0);
    DWORD waveMute = IdOf(*m, 0, 0, 1);
    DWORD wavePeak = IdOf(*m, 0, 0, 2);
    ASSERT_EQ(Set(*m, waveVolume, {40000, 20000}, 2), MMSYSERR_NOERROR);
    std::vector<LONG> v;
    ASSERT_EQ(Get(*m, wavePeak, 2, v), MMSYSERR_NOERROR);
    EXPECT_EQ(v, (std::vector<LONG>{20000, 10000}));
    ASSERT_EQ(Set(*m, waveMute, {1}, 1), MMSYSERR_NOERROR);
    ASSERT_EQ(Get(*m, wavePeak, 2, v), MMSYSERR_NOERROR);
    EXPECT_EQ(v, (std::vector<LONG>{0, 0}));
    EXPECT_EQ(Set(*m, wavePeak, {1, 1}, 2), MMSYSERR_NOTSUPPORTED);

    // The recording meter shows the selected source.
    DWORD mux = IdOf(*m, 1, -1, 0);
    DWORD recPeak = IdOf(*m, 1, -1, 1);
    // Source 3 of the recording destination and item 3 of the multiplexer are taken to be the same
    // line here. With its record volume at 30000, the recording peak then reads 15000 on each
    // channel.
    DWORD cdRecord = IdOf(*m, 1, 3, 0);
    ASSERT_EQ(Set(*m, cdRecord, {30000, 30000}, 2), MMSYSERR_NOERROR);
    ASSERT_EQ(Set(*m, mux, {0, 0, 0, 1, 0, 0}, 1, 6), MMSYSERR_NOERROR);
    ASSERT_EQ(Get(*m, recPeak, 2, v), MMSYSERR_NOERROR);
    EXPECT_EQ(v, (std::vector<LONG>{15000, 15000}));
}

TEST(SimMixerValues, StoredValuesOfTheWrongShapeFallBackToDefaults) {
    auto store = std::make_unique<MemoryControlStore>();
    // The raw pointer is taken before the move so the test can keep writing into the store the
    // mixer now owns.
    MemoryControlStore* raw = store.get();
    SimMixer m(Board::SixChannel, std::move(store));
    const DWORD master = IdOf(m, 0, -1, 0);
    const DWORD mux = IdOf(m, 1, -1, 0);
    struct Case {
        DWORD id;
        std::vector<LONG> stored;
        const char* why;
    } cases[] = {
        {master, {1, 2, 3}, "three channels on a stereo line"},
        {master, {1, 70000}, "out of bounds"},
        {mux, {0, 0, 0, 0, 0, 0}, "a multiplexer without a source"},
        {mux, {0, 1, 0, 1, 0, 0}, "a multiplexer with two sources"},
    };
    for (const Case& c : cases) {
        const SimLine* line = nullptr;
        const SimControl* control = m.Layout().FindControl(c.id, &line);
        ASSERT_NE(control, nullptr);
        // Writing straight into the store bypasses the mixer's value checks, so the next read has
        // to cope with a badly shaped record.
        raw->Write(control->storeName, c.stored);
        std::vector<LONG> v;
        ASSERT_EQ(Get(m, c.id, 1, v, control->multipleItems), MMSYSERR_NOERROR) << c.why;
        const std::vector<LONG> defaults = DefaultValues(*line, *control);
        // Get asked for one channel, so only the first values of the defaults are compared. That
        // is 1 value for master and 6 for the multiplexer.
        EXPECT_EQ(v, std::vector<LONG>(defaults.begin(), defaults.begin() + static_cast<long>(v.size()))) << c.why;
    }
}

// The two mixers share one registry-backed store, and the watcher is registered before the 300
// writes start.
TEST(SimMixerValues, AWatcherThatMissedChangesHearsOfEveryControl) {
    // Two devices on the same store stand for two processes.
    SimMixer setter(Board::SixChannel, MakeRegistryControlStore("SOFTWARE\\QmTest\\Burst"));
    SimMixer watcher(Board::SixChannel, MakeRegistryControlStore("SOFTWARE\\QmTest\\Burst"));
    // A negative result from WatchChanges counts as failure here.
    ASSERT_GE(watcher.WatchChanges(), 0);
    constexpr int kBurst = 300;
    for (int i = 0; i < kBurst; ++i) {
        ASSERT_EQ(Set(setter, 4, {i, i}, 2), MMSYSERR_NOERROR);
    }
    std::vector<DWORD> ids;
    watcher.TakeChanges(ids);
    ASSERT_FALSE(ids.empty());
    // When the watcher got fewer ids than there were writes, the changes were not passed one by
    // one. In that case every control of the layout must appear among the ids.
    if (ids.size() < static_cast<size_t>(kBurst)) {
        for (const SimLine* line : watcher.Layout().AllLines()) {
            for (const SimControl& c : line->controls) {
                EXPECT_NE(std::find(ids.begin(), ids.end(), c.id), ids.end()) << c.name;
            }
        }
    }
    watcher.UnwatchChanges();
}
