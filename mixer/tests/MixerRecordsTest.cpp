/*
 * Checks how a raw mixer control description becomes a MixerControlRecord. ClassifyControlType
 * maps each control type to a value kind. InitControlRecord copies the description, fills a
 * details header for value transfers and sizes a buffer of 32-bit items. For list kinds it also
 * builds a second header and buffer for item texts. Each test builds a description with
 * MakeControl and checks the fields a later device call would read, so the expected numbers double
 * as the sizing rules.
 */
#include <gtest/gtest.h>

#include "mixer/MixerRecords.h"
#include "mixer/tests/FakeMixer.h"

namespace {

using mixertest::MakeControl;

// Kinds are compared as raw numbers, so each family of types shares one number. BASS_BOOST, CUSTOM
// and a type outside the known set all fall to zero, the no-kind case.
TEST(MixerRecords, KindOfEveryControlType) {
    struct Case {
        DWORD type;
        ValueKind kind;
    };
    const Case cases[] = {
        {MIXERCONTROL_CONTROLTYPE_BOOLEANMETER, 1}, {MIXERCONTROL_CONTROLTYPE_BOOLEAN, 1},
        {MIXERCONTROL_CONTROLTYPE_ONOFF, 1},        {MIXERCONTROL_CONTROLTYPE_MUTE, 1},
        {MIXERCONTROL_CONTROLTYPE_MONO, 1},         {MIXERCONTROL_CONTROLTYPE_LOUDNESS, 1},
        {MIXERCONTROL_CONTROLTYPE_STEREOENH, 1},    {MIXERCONTROL_CONTROLTYPE_BUTTON, 1},
        {MIXERCONTROL_CONTROLTYPE_SIGNEDMETER, 2},  {MIXERCONTROL_CONTROLTYPE_PEAKMETER, 2},
        {MIXERCONTROL_CONTROLTYPE_SIGNED, 2},       {MIXERCONTROL_CONTROLTYPE_DECIBELS, 2},
        {MIXERCONTROL_CONTROLTYPE_SLIDER, 2},       {MIXERCONTROL_CONTROLTYPE_PAN, 2},
        {MIXERCONTROL_CONTROLTYPE_QSOUNDPAN, 2},    {MIXERCONTROL_CONTROLTYPE_UNSIGNEDMETER, 4},
        {MIXERCONTROL_CONTROLTYPE_UNSIGNED, 4},     {MIXERCONTROL_CONTROLTYPE_PERCENT, 4},
        {MIXERCONTROL_CONTROLTYPE_FADER, 4},        {MIXERCONTROL_CONTROLTYPE_VOLUME, 4},
        {MIXERCONTROL_CONTROLTYPE_BASS, 4},         {MIXERCONTROL_CONTROLTYPE_TREBLE, 4},
        {MIXERCONTROL_CONTROLTYPE_MICROTIME, 4},    {MIXERCONTROL_CONTROLTYPE_MILLITIME, 4},
        {MIXERCONTROL_CONTROLTYPE_EQUALIZER, 12},   {MIXERCONTROL_CONTROLTYPE_SINGLESELECT, 9},
        {MIXERCONTROL_CONTROLTYPE_MUX, 9},          {MIXERCONTROL_CONTROLTYPE_MULTIPLESELECT, 9},
        {MIXERCONTROL_CONTROLTYPE_MIXER, 9},        {MIXERCONTROL_CONTROLTYPE_BASS_BOOST, 0},
        {MIXERCONTROL_CONTROLTYPE_CUSTOM, 0},       {0x12345678, 0},
    };
    // The type is streamed in hex so that a failure names the constant that was misclassified.
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyControlType(c.type), c.kind) << std::hex << c.type;
}

// Channel count, multiple-item count and item count for the flag combinations a device offers.
TEST(MixerRecords, ItemCountFollowsUniformAndMultipleFlags) {
    struct Case {
        const char* what;
        DWORD type, flags, multiple, lineChannels;
        DWORD channels, detailsMultiple, items;
    };
    // Items are channels times multiple items when MULTIPLE is set, and just channels otherwise;
    // UNIFORM first cuts the channels to one. So a stereo mux of 5 gives 2 × 5 = 10 items and a
    // uniform one 1 × 5 = 5. Without MULTIPLE the count of 5 is ignored, and a uniform mux has one
    // item.
    const Case cases[] = {
        {"stereo volume", MIXERCONTROL_CONTROLTYPE_VOLUME, 0, 0, 2, 2, 0, 2},
        {"uniform volume", MIXERCONTROL_CONTROLTYPE_VOLUME, MIXERCONTROL_CONTROLF_UNIFORM, 0, 2, 1, 0, 1},
        {"mono mute", MIXERCONTROL_CONTROLTYPE_MUTE, 0, 0, 1, 1, 0, 1},
        {"six-channel volume", MIXERCONTROL_CONTROLTYPE_VOLUME, 0, 0, 6, 6, 0, 6},
        {"stereo mux of 5", MIXERCONTROL_CONTROLTYPE_MUX, MIXERCONTROL_CONTROLF_MULTIPLE, 5, 2, 2, 5, 10},
        {"uniform mux of 5", MIXERCONTROL_CONTROLTYPE_MUX,
         MIXERCONTROL_CONTROLF_MULTIPLE | MIXERCONTROL_CONTROLF_UNIFORM, 5, 2, 1, 5, 5},
        {"items without MULTIPLE", MIXERCONTROL_CONTROLTYPE_MUX, MIXERCONTROL_CONTROLF_UNIFORM, 5, 2, 1, 0, 1},
        {"equalizer of 10 bands", MIXERCONTROL_CONTROLTYPE_EQUALIZER,
         MIXERCONTROL_CONTROLF_MULTIPLE | MIXERCONTROL_CONTROLF_UNIFORM, 10, 2, 1, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MixerControlRecord record;
        InitControlRecord(record, MakeControl(0x42, c.type, c.flags, c.multiple), c.lineChannels);
        // The header is ready for a device call: it carries its own size and the control id, and
        // paDetails points at the record's own values buffer, so device reads land straight in
        // values.
        EXPECT_EQ(record.details.cbStruct, sizeof(MIXERCONTROLDETAILS));
        EXPECT_EQ(record.details.dwControlID, 0x42u);
        EXPECT_EQ(record.details.cChannels, c.channels);
        EXPECT_EQ(record.details.cMultipleItems, c.detailsMultiple);
        // Every item is 4 bytes, one 32-bit value, whatever the kind.
        EXPECT_EQ(record.details.cbDetails, 4u);
        EXPECT_EQ(record.itemCount, c.items);
        ASSERT_NE(record.values, nullptr);
        EXPECT_EQ(record.details.paDetails, record.values.get());
    }
}

TEST(MixerRecords, ItemTextsOnlyForListKinds) {
    MixerControlRecord mux;
    // Two channels and three items give 2 × 3 = 6 items, so the texts cover indices 0 to 5.
    InitControlRecord(mux, MakeControl(7, MIXERCONTROL_CONTROLTYPE_MUX, MIXERCONTROL_CONTROLF_MULTIPLE, 3), 2);
    EXPECT_EQ(mux.kind, VALUE_KIND_BOOLEAN | VALUE_KIND_LISTTEXT);
    ASSERT_NE(mux.texts, nullptr);
    // 72 bytes is one narrow MIXERCONTROLDETAILS_LISTTEXT entry: two DWORDs and a 64-character
    // name.
    EXPECT_EQ(mux.listText.cbDetails, 72u);
    EXPECT_EQ(mux.listText.cChannels, 2u);
    EXPECT_EQ(mux.listText.cMultipleItems, 3u);
    EXPECT_EQ(mux.listText.dwControlID, 7u);
    EXPECT_EQ(mux.listText.paDetails, mux.texts.get());
    // Index 5 is the last of the six items. Index 6 is one past the end and yields null instead of
    // a read beyond the buffer.
    EXPECT_NE(mux.ItemText(5), nullptr);
    EXPECT_EQ(mux.ItemText(6), nullptr);

    MixerControlRecord volume;
    // A volume is not a list kind, so its text header stays all zero and no text buffer exists.
    InitControlRecord(volume, MakeControl(8, MIXERCONTROL_CONTROLTYPE_VOLUME), 2);
    EXPECT_EQ(volume.texts, nullptr);
    EXPECT_EQ(volume.listText.cbStruct, 0u);
    EXPECT_EQ(volume.listText.paDetails, nullptr);
}

TEST(MixerRecords, TypesWithoutAKindGetNoBuffersAndTypeZeroNoDetails) {
    MixerControlRecord boost;
    // A type of kind zero still gets its id in the details header but no values buffer, so later
    // value calls have nothing to move.
    InitControlRecord(boost, MakeControl(9, MIXERCONTROL_CONTROLTYPE_BASS_BOOST), 2);
    EXPECT_EQ(boost.kind, VALUE_KIND_NONE);
    EXPECT_EQ(boost.details.dwControlID, 9u);
    EXPECT_EQ(boost.values, nullptr);
    EXPECT_EQ(boost.details.paDetails, nullptr);
    EXPECT_EQ(boost.texts, nullptr);

    MixerControlRecord custom;
    // Type zero gets no details header at all: cbStruct and the item count both stay zero.
    InitControlRecord(custom, MakeControl(10, 0), 2);
    EXPECT_EQ(custom.control.dwControlID, 10u);  // the description is still copied
    EXPECT_EQ(custom.details.cbStruct, 0u);
    EXPECT_EQ(custom.itemCount, 0u);
    EXPECT_EQ(custom.values, nullptr);
}

}  // namespace
