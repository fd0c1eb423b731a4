/*
 * Exercises the mixer's value and lookup calls through FakeMixer. In FakeMixer the device is a map
 * from control id to a vector of 32-bit items, with a log of calls and switches that make gets or
 * sets fail. Get calls refresh the record from the device before copying out, and set calls write
 * into the record's cached items and then send all of them. A failure returns false without
 * touching the caller's variables. Values cross as 32-bit items whether the caller passes DWORD,
 * LONG or bool, and the array calls take a byte size that caps how many items move.
 */
#include <gtest/gtest.h>

#include "mixer/tests/FakeMixer.h"

namespace {

using mixertest::FakeMixer;
using mixertest::MakeControl;

constexpr DWORD kVolume = 0x10;     // stereo
constexpr DWORD kMute = 0x11;       // uniform
constexpr DWORD kMux = 0x12;        // 3 items, uniform
constexpr DWORD kPan = 0x13;        // signed, uniform
constexpr DWORD kBoost = 0x14;      // no kind
// Matches no control, so it drives the not-found paths.
constexpr DWORD kUnknown = 0x99;

// Every test starts from a fresh device with these six controls. The last one has type zero, so it
// is described but never reachable by id.
FakeMixer MakeMixer() {
    return FakeMixer({
        MakeControl(kVolume, MIXERCONTROL_CONTROLTYPE_VOLUME),
        MakeControl(kMute, MIXERCONTROL_CONTROLTYPE_MUTE, MIXERCONTROL_CONTROLF_UNIFORM),
        MakeControl(kMux, MIXERCONTROL_CONTROLTYPE_MUX, MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_MULTIPLE, 3),
        MakeControl(kPan, MIXERCONTROL_CONTROLTYPE_PAN, MIXERCONTROL_CONTROLF_UNIFORM),
        MakeControl(kBoost, MIXERCONTROL_CONTROLTYPE_BASS_BOOST),
        MakeControl(0x15, 0),
    });
}

TEST(MixerValues, SetValueChangesItemZeroAndResendsTheRest) {
    FakeMixer mixer = MakeMixer();
    // The pair sets the cache to {100, 200}. SetValue then changes only item 0 and sends the
    // cached item 1 with it, so the device ends at {300, 200}.
    ASSERT_TRUE(mixer.SetValuePair(kVolume, DWORD{100}, DWORD{200}));
    ASSERT_TRUE(mixer.SetValue(kVolume, DWORD{300}));
    EXPECT_EQ(mixer.device[kVolume], (std::vector<DWORD>{300, 200}));
}

TEST(MixerValues, GetRefreshesFromTheDeviceFirst) {
    FakeMixer mixer = MakeMixer();
    // Writing the fake device directly, with no call through the mixer, proves that a get reads
    // the device and not the cache.
    mixer.device[kVolume] = {11, 22};  // changed behind the mixer's back
    DWORD left = 0, right = 0;
    ASSERT_TRUE(mixer.GetValuePair(kVolume, &left, &right));
    EXPECT_EQ(left, 11u);
    EXPECT_EQ(right, 22u);
    DWORD all[2] = {};
    ASSERT_TRUE(mixer.GetValues(kVolume, all, sizeof all));
    EXPECT_EQ(all[1], 22u);
    // 16 is kVolume, 0x10, in decimal: the last call the device saw was a get for that control.
    EXPECT_EQ(mixer.log.back(), "get 16");
}

TEST(MixerValues, TheThreeGroupsMoveTheSame32BitItems) {
    FakeMixer mixer = MakeMixer();
    // -5 is stored as its two's-complement pattern 0xFFFFFFFB. It reads back as -5 or as that raw
    // value, depending on the type passed.
    ASSERT_TRUE(mixer.SetValue(kPan, LONG{-5}));
    EXPECT_EQ(mixer.device[kPan][0], static_cast<DWORD>(-5));
    LONG pan = 0;
    ASSERT_TRUE(mixer.GetValue(kPan, &pan));
    EXPECT_EQ(pan, -5);
    DWORD raw = 0;
    ASSERT_TRUE(mixer.GetValue(kPan, &raw));
    EXPECT_EQ(raw, 0xFFFFFFFBu);

    ASSERT_TRUE(mixer.SetValue(kMute, true));
    EXPECT_EQ(mixer.device[kMute][0], 1u);
    bool muted = false;
    ASSERT_TRUE(mixer.GetValue(kMute, &muted));
    EXPECT_TRUE(muted);

    // Each bool becomes one 32-bit item, 0 or 1, so three bools fill the three items of the
    // uniform mux.
    const bool select[3] = {false, true, false};
    ASSERT_TRUE(mixer.SetValues(kMux, select, sizeof select));
    EXPECT_EQ(mixer.device[kMux], (std::vector<DWORD>{0, 1, 0}));
    LONG items[3] = {};
    ASSERT_TRUE(mixer.GetValues(kMux, items, sizeof items));
    EXPECT_EQ(items[1], 1);
}

// Every id the table does not hold, and every failing device call, leaves the caller's
// variables as they were.
TEST(MixerValues, FailuresLeaveTheCallersVariablesAlone) {
    // The first group of calls never reaches the device. The second reaches it and fails, and a
    // failed get copies nothing out.
    FakeMixer mixer = MakeMixer();
    mixer.device[kVolume] = {5, 6};
    DWORD a = 77, b = 88, arr[2] = {77, 88};
    EXPECT_FALSE(mixer.GetValue(kUnknown, &a));
    EXPECT_FALSE(mixer.GetValuePair(kUnknown, &a, &b));
    EXPECT_FALSE(mixer.GetValues(kUnknown, arr, sizeof arr));
    EXPECT_FALSE(mixer.SetValue(kUnknown, DWORD{1}));
    EXPECT_FALSE(mixer.SetValues(kUnknown, arr, sizeof arr));
    EXPECT_FALSE(mixer.GetValue(0x15, &a));  // type 0: not in the table

    mixer.failGet = true;
    EXPECT_FALSE(mixer.GetValue(kVolume, &a));
    EXPECT_FALSE(mixer.GetValuePair(kVolume, &a, &b));
    EXPECT_FALSE(mixer.GetValues(kVolume, arr, sizeof arr));
    EXPECT_EQ(a, 77u);
    EXPECT_EQ(b, 88u);
    EXPECT_EQ(arr[0], 77u);
    EXPECT_EQ(arr[1], 88u);

    // A failed set leaves the device values as they were.
    mixer.failSet = true;
    EXPECT_FALSE(mixer.SetValuePair(kVolume, DWORD{1}, DWORD{2}));
    EXPECT_EQ(mixer.device[kVolume], (std::vector<DWORD>{5, 6}));
}

TEST(MixerValues, ControlWithoutAKindHasNoValues) {
    FakeMixer mixer = MakeMixer();
    MixerControlRecord* boost = nullptr;
    // The kind-less control is found by id, so the failures below come from its missing values
    // buffer, not from the lookup.
    ASSERT_TRUE(mixer.FindControl(kBoost, &boost));
    DWORD v = 9;
    EXPECT_FALSE(mixer.SetValue(kBoost, DWORD{1}));
    EXPECT_FALSE(mixer.GetValue(kBoost, &v));
    EXPECT_FALSE(mixer.GetValuePair(kBoost, &v, &v));
    EXPECT_EQ(v, 9u);
}

// The caller's array size is honoured: a short array moves only what fits, the rest of the
// control keeps its values.
TEST(MixerValues, ArraysNeverMoveMoreThanTheyHold) {
    FakeMixer mixer = MakeMixer();
    mixer.device[kMux] = {1, 0, 0};
    DWORD two[2] = {7, 7};
    // Two DWORDs take only items 0 and 1 of the three; the byte size, not the control, sets the
    // limit.
    ASSERT_TRUE(mixer.GetValues(kMux, two, sizeof two));
    EXPECT_EQ(two[0], 1u);
    const DWORD one[1] = {0};
    // One item is sent: item 0 becomes 0, and items 1 and 2 go out from the cache that the read
    // above left at {1, 0, 0}, giving {0, 0, 0}.
    ASSERT_TRUE(mixer.SetValues(kMux, one, sizeof one));
    EXPECT_EQ(mixer.device[kMux], (std::vector<DWORD>{0, 0, 0}));
    const DWORD many[5] = {1, 1, 1, 1, 1};
    // Five items are offered and three are taken, because the control's item count also caps the
    // copy.
    ASSERT_TRUE(mixer.SetValues(kMux, many, sizeof many));
    EXPECT_EQ(mixer.device[kMux], (std::vector<DWORD>{1, 1, 1}));
}

// A line that reports no channels gives its controls no items: nothing can be read or
// written, and saying otherwise would hand the caller a value that was never read.
TEST(MixerValues, AControlWithoutItemsFailsEveryValueOperation) {
    // The second argument is the line's channel count; zero channels give the volume zero items.
    FakeMixer mixer({MakeControl(kVolume, MIXERCONTROL_CONTROLTYPE_VOLUME)}, 0);
    DWORD a = 77, b = 88, arr[2] = {77, 88};
    EXPECT_FALSE(mixer.GetValue(kVolume, &a));
    EXPECT_FALSE(mixer.GetValuePair(kVolume, &a, &b));
    EXPECT_FALSE(mixer.GetValues(kVolume, arr, sizeof arr));
    EXPECT_FALSE(mixer.SetValue(kVolume, DWORD{1}));
    EXPECT_FALSE(mixer.SetValuePair(kVolume, DWORD{1}, DWORD{2}));
    EXPECT_FALSE(mixer.SetValues(kVolume, arr, sizeof arr));
    EXPECT_EQ(a, 77u);
    EXPECT_EQ(b, 88u);
    EXPECT_EQ(arr[0], 77u);
}

TEST(MixerValues, PairOnASingleItemControlUsesItForBothChannels) {
    FakeMixer mixer = MakeMixer();
    // On a uniform control only the left value is stored and the right is dropped. A read copies
    // the one item to both outputs.
    ASSERT_TRUE(mixer.SetValuePair(kMute, true, false));
    EXPECT_EQ(mixer.device[kMute], (std::vector<DWORD>{1}));
    bool left = false, right = false;
    ASSERT_TRUE(mixer.GetValuePair(kMute, &left, &right));
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
}

TEST(MixerLookup, FindListTextIsFoundForEveryControlButSetOnlyWithTexts) {
    FakeMixer mixer = MakeMixer();
    // A sentinel pointer shows whether FindListText wrote its out-parameter. For a volume it
    // returns true but leaves the pointer alone; for the mux it points the pointer at the texts
    // header.
    MIXERCONTROLDETAILS* texts = reinterpret_cast<MIXERCONTROLDETAILS*>(0x1);
    EXPECT_TRUE(mixer.FindListText(kVolume, &texts));
    EXPECT_EQ(texts, reinterpret_cast<MIXERCONTROLDETAILS*>(0x1));
    EXPECT_TRUE(mixer.FindListText(kMux, &texts));
    ASSERT_NE(texts, reinterpret_cast<MIXERCONTROLDETAILS*>(0x1));
    EXPECT_EQ(texts->cbDetails, 72u);
    EXPECT_FALSE(mixer.FindListText(kUnknown, &texts));
}

TEST(MixerLookup, HideLineMarksTheLineAndForgetsItsId) {
    FakeMixer mixer = MakeMixer();
    // Line() gives the fake's line, and its id is looked up rather than assumed.
    const DWORD id = mixer.Line().line.dwLineID;
    MixerLineRecord* line = nullptr;
    ASSERT_TRUE(mixer.FindLine(id, &line));
    EXPECT_TRUE(line->IsAvailable());
    EXPECT_TRUE(mixer.HideLine(id));
    EXPECT_FALSE(line->IsAvailable());
    EXPECT_FALSE(mixer.FindLine(id, &line));
    // A second hide finds no id and fails.
    EXPECT_FALSE(mixer.HideLine(id));
    // The line's controls stay reachable by id.
    EXPECT_TRUE(mixer.FindControl(kVolume, nullptr));
}

}  // namespace
