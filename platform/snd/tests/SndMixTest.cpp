/*
 * Checks the mixing helpers against fixed cases: PanGains turning a position into speaker gains,
 * RouteMask and SpeakersInUse fitting channels to a layout, and IsPlayableFormat and MonoSample
 * judging and reading formats. The tests expect slots 0 and 1 for front left and right, 2 for
 * centre, 3 for low frequency, and 4 and 5 for back left and right.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/snd/DirectSound.h"
#include "platform/snd/SndMix.h"

using namespace snd;

namespace {

// Index of the only speaker with a gain, or -1 when the sound is spread or silent.
int OnlySpeaker(const SpeakerGains& g) {
    // Keeps the first non-zero slot; a second one means the sound is spread, so the search stops
    // at once.
    int found = -1;
    for (int i = 0; i < kSpeakerSlots; ++i) {
        if (g[i] == 0)
            continue;
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

}  // namespace

// Each corner at distance 1 must land on one speaker at full gain; with stereo a back corner folds
// onto the front speaker of its side, so (-1,-1) gives slot 0.
TEST(SndMix, PositionsOnTheRingReachOneSpeaker) {
    struct Case {
        float x, z;
        DWORD speakers;
        int expected;  // slot
    } cases[] = {
        {-1, 1, kSpeakersQuad, 0},  {1, 1, kSpeakersQuad, 1},  {-1, -1, kSpeakersQuad, 4},
        {1, -1, kSpeakersQuad, 5},  {-1, 1, kSpeakers51, 0},   {1, -1, kSpeakers51, 5},
        {-1, 1, kSpeakersStereo, 0}, {1, 1, kSpeakersStereo, 1}, {-1, -1, kSpeakersStereo, 0},
        {1, -1, kSpeakersStereo, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z << " on " << c.speakers);
        SpeakerGains g = PanGains(c.x, 0, c.z, 1.0f, 1.0f, c.speakers);
        EXPECT_EQ(OnlySpeaker(g), c.expected);
        EXPECT_NEAR(g[c.expected], 1.0f, 1e-6);
    }
}

TEST(SndMix, PanningKeepsPowerBetweenSpeakersAndFollowsDistance) {
    // Straight ahead the front pair is expected at sqrt(0.5) each, whose squares add up to 1, with
    // the back silent.
    SpeakerGains ahead = PanGains(0, 0, 1, 1.0f, 100.0f, kSpeakersQuad);
    EXPECT_NEAR(ahead[0], std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(ahead[1], std::sqrt(0.5f), 1e-6);
    EXPECT_EQ(ahead[4] + ahead[5], 0.0f);
    // With minimum 1 and maximum 100, distance 4 gives a quarter of the gain at 1; lowering the
    // maximum to 2 stops it at a half.
    SpeakerGains far = PanGains(0, 0, 4, 1.0f, 100.0f, kSpeakersQuad);
    EXPECT_NEAR(far[0], ahead[0] / 4, 1e-6);
    SpeakerGains clamped = PanGains(0, 0, 4, 1.0f, 2.0f, kSpeakersQuad);
    EXPECT_NEAR(clamped[0], ahead[0] / 2, 1e-6) << "no quieter beyond the maximum distance";
    SpeakerGains atListener = PanGains(0, 0, 0, 1.0f, 1.0f, kSpeakersStereo);
    EXPECT_NEAR(atListener[0], atListener[1], 1e-6);
    EXPECT_GT(atListener[0], 0.0f);
}

TEST(SndMix, MasksFoldIntoTheSpeakersInUse) {
    EXPECT_EQ(OnlySpeaker(RouteMask(SPEAKER_FRONT_CENTER, kSpeakers51)), 2);
    EXPECT_EQ(OnlySpeaker(RouteMask(SPEAKER_LOW_FREQUENCY, kSpeakers51)), 3);
    // Quad has no centre speaker, so centre is split over the front pair at sqrt(0.5), while low
    // frequency has nowhere to go and vanishes.
    SpeakerGains centre = RouteMask(SPEAKER_FRONT_CENTER, kSpeakersQuad);
    EXPECT_NEAR(centre[0], std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(centre[1], std::sqrt(0.5f), 1e-6);
    EXPECT_EQ(OnlySpeaker(RouteMask(SPEAKER_BACK_RIGHT, kSpeakersStereo)), 1);
    EXPECT_EQ(OnlySpeaker(RouteMask(SPEAKER_LOW_FREQUENCY, kSpeakersQuad)), -1) << "no sub: dropped";

    EXPECT_EQ(SpeakersInUse(DSSPEAKER_5POINT1, kSpeakers51), kSpeakers51);
    EXPECT_EQ(SpeakersInUse(DSSPEAKER_QUAD, kSpeakers51), kSpeakersQuad);
    EXPECT_EQ(SpeakersInUse(DSSPEAKER_5POINT1, kSpeakersQuad), kSpeakersQuad);
    EXPECT_EQ(SpeakersInUse(DSSPEAKER_HEADPHONE, kSpeakers51), kSpeakersStereo);
}

TEST(SndMix, PlayableFormats) {
    WAVEFORMATEX ok{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    EXPECT_TRUE(IsPlayableFormat(ok));
    WAVEFORMATEX badBlock = ok;
    badBlock.nBlockAlign = 4;
    EXPECT_FALSE(IsPlayableFormat(badBlock));
    WAVEFORMATEX badRate = ok;
    badRate.nAvgBytesPerSec = 1;
    EXPECT_FALSE(IsPlayableFormat(badRate));
    WAVEFORMATEX adpcm = ok;
    adpcm.wFormatTag = 0x11;
    EXPECT_FALSE(IsPlayableFormat(adpcm));
    // An extensible tag needs the 22 extra bytes, so cbSize 10 is refused; with 22 the sub-format
    // decides.
    WAVEFORMATEX shortExtensible = ok;
    shortExtensible.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    shortExtensible.cbSize = 10;
    EXPECT_FALSE(IsPlayableFormat(shortExtensible));
    WAVEFORMATEXTENSIBLE extensible{};
    extensible.Format = ok;
    extensible.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    extensible.Format.cbSize = 22;
    extensible.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
    EXPECT_TRUE(IsPlayableFormat(extensible.Format));
    extensible.SubFormat.Data1 = 3;  // floating-point samples
    EXPECT_FALSE(IsPlayableFormat(extensible.Format));

    // 8-bit samples are unsigned around 0x80, read as (b-128)/128: 0x80 gives 0, 0xFF gives
    // 127/128 and 0x00 gives -1.
    BYTE eightBit[] = {0x80, 0xFF, 0x00};
    WAVEFORMATEX mono8{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
    EXPECT_EQ(MonoSample(eightBit, mono8, 0), 0.0f);
    EXPECT_NEAR(MonoSample(eightBit, mono8, 1), 127.0f / 128, 1e-6);
    EXPECT_EQ(MonoSample(eightBit, mono8, 2), -1.0f);
}
