// The player through the WAV-file output: what it would have played is read back from the
// recording, channel by channel. The test sound is a ramp (sample i is 1000 + i) at the
// output's own rate, so every recorded sample tells which sound sample it is.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "audio/CTestSoundPlayer.h"
#include "audio/tests/WavFixture.h"

using namespace fixture;

namespace {

// ExpectRamp wraps the expected ramp value modulo this count when looping.
constexpr unsigned kSoundFrames = 441;  // 10 ms at 44.1 kHz

// The order of kSpeakers matches the Speaker slots, since the quad test casts indices 0 to 3 to
// Speaker and pairs them with these masks.
struct SpeakerCase {
    DWORD mask;
    const char* name;
};
constexpr SpeakerCase kSpeakers[] = {{SPEAKER_FRONT_LEFT, "front left"},   {SPEAKER_FRONT_RIGHT, "front right"},
                                     {SPEAKER_BACK_LEFT, "back left"},     {SPEAKER_BACK_RIGHT, "back right"},
                                     {SPEAKER_FRONT_CENTER, "centre"},     {SPEAKER_LOW_FREQUENCY, "sub"}};

// The channel of a speaker in a recording whose channel mask is `mask` (channels in bit order).
int ChannelOf(DWORD speaker, DWORD mask) {
    // Counts the mask bits below the speaker's bit. With mask 0x3F and back left (0x10), bits
    // 0x01, 0x02, 0x04 and 0x08 are set, so the channel is 4.
    int channel = 0;
    for (DWORD bit = 1; bit < speaker; bit <<= 1)
        if (mask & bit)
            ++channel;
    // A speaker missing from the mask gives -1, for which ExpectRamp requires every channel to be
    // silent.
    return (mask & speaker) ? channel : -1;
}

class PlayerTest : public testing::Test {
protected:
    // Each test records to its own file named after the test. QM_AUDIO is set here, before any
    // test calls Init, and the 441-frame ramp is written to the sound file.
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_recording = TempPath(std::string(info->name()) + ".out.wav");
        std::string value = "wav:" + m_recording;
        setenv("QM_AUDIO", value.c_str(), 1);
        m_sound = Write("ramp.wav", MonoWave(44100, kSoundFrames));
    }
    // Removing QM_AUDIO keeps one test's device choice out of the next.
    void TearDown() override { unsetenv("QM_AUDIO"); }

    // Frames recorded so far; SinceMark() gives what was recorded after the last Mark().
    void Mark() { m_mark = ReadRecording(m_recording).Frames(); }
    // Drops the first m_mark frames (m_mark × channels interleaved values), then moves the mark to
    // the end, so consecutive calls return spans that do not overlap.
    Recording SinceMark() {
        Recording all = ReadRecording(m_recording);
        Recording r = all;
        r.samples.assign(all.samples.begin() + m_mark * all.channels, all.samples.end());
        m_mark = all.Frames();
        return r;
    }

    // Plays for `ms` and returns what was recorded meanwhile.
    Recording Play(DWORD ms) {
        // The frame count taken before SndAdvance is cut off afterwards, leaving only what those
        // ms produced.
        Mark();
        SndAdvance(ms);
        return SinceMark();
    }

    // Checks that only `channel` carries sound in r, and that it carries sound sample `first`,
    // first+1, ... (wrapping around the sound when looping) for `frames` frames.
    static void ExpectRamp(const Recording& r, int channel, unsigned first, size_t frames, bool loop) {
        // A recording shorter than `frames` fails at once. Frames past `frames`, and for a sound
        // played once the frames past its end, must be 0.
        ASSERT_GE(r.Frames(), frames);
        for (size_t i = 0; i < r.Frames(); ++i) {
            for (int c = 0; c < r.channels; ++c) {
                if (c != channel) {
                    ASSERT_EQ(r.At(i, c), 0) << "frame " << i << " channel " << c;
                    continue;
                }
                unsigned n = first + static_cast<unsigned>(i);
                int expected = 0;
                // With first 0 and looping, frame 500 expects 1000 + 500 % 441 = 1059. Without
                // looping, frame 441 and later expect 0.
                if (i < frames && (loop || n < kSoundFrames))
                    expected = 1000 + static_cast<int>(n % kSoundFrames);
                ASSERT_EQ(r.At(i, c), expected) << "frame " << i;
            }
        }
    }

    std::string m_recording;
    std::string m_sound;
    size_t m_mark = 0;
    CTestSoundPlayer m_player;
};

}  // namespace

TEST_F(PlayerTest, EachSpeakerSoundsInItsOwnChannelOnly) {
    ASSERT_EQ(m_player.Init(nullptr, "Quelmark DA461z Audio"), S_OK);
    ASSERT_EQ(m_player.LoadWave(m_sound.c_str()), S_OK);
    for (const SpeakerCase& s : kSpeakers) {
        SCOPED_TRACE(s.name);
        // A valid mask gives 1 or 0 here; an invalid one gives E_FAIL, as the mask test checks.
        EXPECT_EQ(m_player.IsChannelPlaying(s.mask), 0);
        ASSERT_EQ(m_player.PlayChannel(s.mask, FALSE), S_OK);
        EXPECT_EQ(m_player.IsChannelPlaying(s.mask), 1);
        // 20 ms is 882 frames, more than the 441-frame sound, so the silence after its end is
        // checked too.
        Recording r = Play(20);
        ASSERT_EQ(r.channels, 6);
        // 0x3F holds all six speaker bits, so by ChannelOf the channels run FL FR C LFE BL BR.
        ASSERT_EQ(r.channelMask, 0x3Fu);
        ExpectRamp(r, ChannelOf(s.mask, r.channelMask), 0, kSoundFrames, false);
        EXPECT_EQ(m_player.IsChannelPlaying(s.mask), 0) << "a sound played once stops at its end";
    }
}

TEST_F(PlayerTest, MultichannelBuffersDescribeTheFileWithOneSpeaker) {
    // 100 frames at 22050 Hz, half the output rate.
    std::string slow = Write("slow.wav", MonoWave(22050, 100));
    ASSERT_EQ(m_player.Init(nullptr, nullptr), S_OK);
    ASSERT_EQ(m_player.LoadWave(slow.c_str()), S_OK);
    // 100 mono 16-bit frames are 200 bytes, and nAvgBytesPerSec 44100 (22050 × 2) below shows that
    // the buffer keeps the file's own rate.
    EXPECT_EQ(m_player.GetBufferBytes(), 200u);
    const CTestSoundPlayer::Speaker slots[] = {CTestSoundPlayer::FrontLeft, CTestSoundPlayer::FrontRight,
                                               CTestSoundPlayer::BackLeft,  CTestSoundPlayer::BackRight,
                                               CTestSoundPlayer::Centre,    CTestSoundPlayer::Sub};
    // Mask for each slot by index: every buffer is a mono extensible format that names just its
    // own speaker.
    const DWORD masks[] = {0x01, 0x02, 0x10, 0x20, 0x04, 0x08};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        IDirectSoundBuffer* buffer = m_player.GetBuffer(slots[i]);
        ASSERT_NE(buffer, nullptr);
        WAVEFORMATEXTENSIBLE f{};
        DWORD written = 0;
        ASSERT_EQ(buffer->GetFormat(&f.Format, sizeof f, &written), DS_OK);
        // 40 bytes is the 18-byte WAVEFORMATEX plus cbSize 22.
        EXPECT_EQ(written, 40u);
        EXPECT_EQ(f.Format.wFormatTag, WAVE_FORMAT_EXTENSIBLE);
        EXPECT_EQ(f.Format.nChannels, 1);
        EXPECT_EQ(f.Format.nBlockAlign, 2);
        EXPECT_EQ(f.Format.nAvgBytesPerSec, 44100u);
        EXPECT_EQ(f.Format.cbSize, 22);
        EXPECT_EQ(f.Samples.wValidBitsPerSample, 16);
        EXPECT_EQ(f.dwChannelMask, masks[i]);
        EXPECT_TRUE(f.SubFormat == KSDATAFORMAT_SUBTYPE_PCM);
    }
    // Played at the output's rate, each sample of the half-rate sound lasts two frames.
    ASSERT_EQ(m_player.PlayChannel(SPEAKER_FRONT_RIGHT, FALSE), S_OK);
    Recording r = Play(10);
    // Sample 0 lands on frame 0 and sample 1 on frame 2, so frame 1 lies between them.
    EXPECT_EQ(r.At(0, 1), 1000);
    EXPECT_EQ(r.At(2, 1), 1001);
    EXPECT_EQ(r.At(1, 1), 1000) << "halfway between 1000 and 1001 rounds to one of them";
    EXPECT_EQ(r.At(0, 0), 0);
}

TEST_F(PlayerTest, LoopingRepeatsAndStopWithRewindStartsOver) {
    ASSERT_EQ(m_player.Init(nullptr, nullptr), S_OK);
    ASSERT_EQ(m_player.LoadWave(m_sound.c_str()), S_OK);
    ASSERT_EQ(m_player.PlayChannel(SPEAKER_BACK_LEFT, TRUE), S_OK);
    Recording r = Play(25);  // 1102 frames: two and a half times the sound
    // Channel 4 is back left in a 0x3F recording, and the ramp wraps every 441 frames.
    ExpectRamp(r, 4, 0, r.Frames(), true);
    EXPECT_EQ(m_player.IsChannelPlaying(SPEAKER_BACK_LEFT), 1);

    // Stopped without rewind, it goes on where it was.
    m_player.StopChannel(SPEAKER_BACK_LEFT, FALSE);
    EXPECT_EQ(m_player.IsChannelPlaying(SPEAKER_BACK_LEFT), 0);
    // frames = 0 requires every channel to be silent while the buffer is stopped.
    ExpectRamp(Play(5), 4, 0, 0, true);
    ASSERT_EQ(m_player.PlayChannel(SPEAKER_BACK_LEFT, TRUE), S_OK);
    r = Play(5);
    // 1102 = 2 × 441 + 220, so playback resumes at sample 220, right after the last one recorded.
    ExpectRamp(r, 4, static_cast<unsigned>(1102 % kSoundFrames), r.Frames(), true);

    // Stopping with rewind sends the buffer back to sample 0, as the next Play shows.
    m_player.StopChannel(SPEAKER_BACK_LEFT, TRUE);
    ASSERT_EQ(m_player.PlayChannel(SPEAKER_BACK_LEFT, TRUE), S_OK);
    r = Play(5);
    ExpectRamp(r, 4, 0, r.Frames(), true);
}

TEST_F(PlayerTest, MasksThatSelectNoBufferFail) {
    ASSERT_EQ(m_player.Init(nullptr, nullptr), S_OK);
    ASSERT_EQ(m_player.LoadWave(m_sound.c_str()), S_OK);
    // Zero, two speakers at once, a bit outside the six, all six together and a high bit: none of
    // them selects a single buffer.
    for (DWORD mask : {0x00u, 0x03u, 0x11u, 0x40u, 0x3Fu, 0x80000000u}) {
        SCOPED_TRACE(mask);
        EXPECT_EQ(m_player.PlayChannel(mask, TRUE), E_FAIL);
        EXPECT_EQ(m_player.IsChannelPlaying(mask), E_FAIL);
        m_player.StopChannel(mask, TRUE);
    }
    // Channel -1 requires silence everywhere, since nothing above started playing.
    ExpectRamp(Play(5), -1, 0, 0, false);
}

TEST_F(PlayerTest, ThreeDPathPansFourBuffersAndHasNoCentreOrSub) {
    // On this device the primary buffer and each speaker buffer are plain mono PCM. The recording
    // still has one channel for each of the four speakers.
    ASSERT_EQ(m_player.Init(nullptr, "quad"), S_OK);
    ASSERT_EQ(m_player.LoadWave(m_sound.c_str()), S_OK);
    WAVEFORMATEX primary{};
    m_player.GetPrimaryBuffer()->GetFormat(&primary, sizeof primary, nullptr);
    EXPECT_EQ(primary.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(primary.nChannels, 1);
    EXPECT_EQ(primary.nSamplesPerSec, 44100u);

    EXPECT_EQ(m_player.GetBuffer(CTestSoundPlayer::Centre), nullptr);
    EXPECT_EQ(m_player.GetBuffer(CTestSoundPlayer::Sub), nullptr);
    EXPECT_EQ(m_player.PlayChannel(SPEAKER_LOW_FREQUENCY, TRUE), E_FAIL);
    EXPECT_EQ(m_player.PlayChannel(SPEAKER_FRONT_CENTER, TRUE), E_FAIL);

    for (int i = 0; i < 4; ++i) {
        const SpeakerCase& s = kSpeakers[i];
        SCOPED_TRACE(s.name);
        IDirectSoundBuffer* buffer = m_player.GetBuffer(static_cast<CTestSoundPlayer::Speaker>(i));
        ASSERT_NE(buffer, nullptr);
        WAVEFORMATEX f{};
        buffer->GetFormat(&f, sizeof f, nullptr);
        EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(f.nChannels, 1);
        ASSERT_EQ(m_player.PlayChannel(s.mask, FALSE), S_OK);
        Recording r = Play(15);
        ASSERT_EQ(r.channels, 4);
        ExpectRamp(r, ChannelOf(s.mask, r.channelMask), 0, kSoundFrames, false);
    }
}

// Back right comes out in channel 1, the right side of a two-channel recording.
TEST_F(PlayerTest, StereoDeviceFoldsTheBackPairToItsSide) {
    ASSERT_EQ(m_player.Init(nullptr, "stereo"), S_OK);
    ASSERT_EQ(m_player.LoadWave(m_sound.c_str()), S_OK);
    ASSERT_EQ(m_player.PlayChannel(SPEAKER_BACK_RIGHT, FALSE), S_OK);
    Recording r = Play(15);
    ASSERT_EQ(r.channels, 2);
    ExpectRamp(r, 1, 0, kSoundFrames, false);
}

// Init picks the last device whose description contains the text, and at least three devices are
// listed.
TEST_F(PlayerTest, DeviceChosenBySubstringLastMatchWins) {
    ASSERT_EQ(m_player.Init(nullptr, "WAV recorder"), S_OK);
    ASSERT_GE(m_player.GetDeviceCount(), 3);
    const auto& last = m_player.GetDevice(m_player.GetDeviceCount() - 1);
    EXPECT_NE(std::string(last.description).find("WAV recorder"), std::string::npos);
    EXPECT_TRUE(m_player.GetDeviceGuid() == last.guid);
    EXPECT_FALSE(m_player.GetDeviceGuid() == GUID_NULL);
    ASSERT_EQ(m_player.LoadWave(m_sound.c_str()), S_OK);
    ASSERT_EQ(m_player.PlayChannel(SPEAKER_FRONT_LEFT, FALSE), S_OK);
    // Play(1) records 44 frames; only the channel count matters here.
    EXPECT_EQ(Play(1).channels, 2) << "the last match is the stereo recorder";

    CTestSoundPlayer other;
    ASSERT_EQ(other.Init(nullptr, "5.1"), S_OK);
    // Device 1 is the 5.1 recorder, writing to the same file.
    EXPECT_STREQ(other.GetDevice(1).description, ("WAV recorder 5.1 (" + m_recording + ")").c_str());
    EXPECT_TRUE(other.GetDeviceGuid() == other.GetDevice(1).guid);
    // The 5.1 recorder takes the file over; the stereo one, still open, records no more.
    SndAdvance(1);
    EXPECT_EQ(ReadRecording(m_recording).channels, 6);
    // 1 ms is 44 frames, all from the 5.1 recorder that took the file over.
    EXPECT_EQ(ReadRecording(m_recording).Frames(), 44u);
    EXPECT_STREQ(other.GetDevice(0).description, "Primary Sound Driver");
    // The default driver at index 0 carries GUID_NULL, which is also what a description matching
    // nothing leaves below.
    EXPECT_TRUE(other.GetDevice(0).guid == GUID_NULL);

    CTestSoundPlayer none;
    ASSERT_EQ(none.Init(nullptr, "no such device"), S_OK);
    EXPECT_TRUE(none.GetDeviceGuid() == GUID_NULL);
}

TEST_F(PlayerTest, ApplySpeakerConfigStopsRewindsAndRebuilds) {
    ASSERT_EQ(m_player.Init(nullptr, nullptr), S_OK);
    ASSERT_EQ(m_player.LoadWave(m_sound.c_str()), S_OK);
    ASSERT_EQ(m_player.PlayChannel(SPEAKER_FRONT_LEFT, TRUE), S_OK);
    Play(3);
    // Changing the speaker configuration stops every buffer. Nothing sounds until PlayChannel, and
    // playback then starts again from sample 0.
    ASSERT_EQ(m_player.ApplySpeakerConfig(DSSPEAKER_5POINT1), S_OK);
    for (const SpeakerCase& s : kSpeakers)
        EXPECT_EQ(m_player.IsChannelPlaying(s.mask), 0) << s.name;
    ExpectRamp(Play(5), -1, 0, 0, false);
    ASSERT_EQ(m_player.PlayChannel(SPEAKER_FRONT_LEFT, FALSE), S_OK);
    ExpectRamp(Play(15), 0, 0, kSoundFrames, false);

    // The configuration reaches the device: with quad speakers the centre is heard from both fronts.
    ASSERT_EQ(m_player.ApplySpeakerConfig(DSSPEAKER_QUAD), S_OK);
    ASSERT_NE(m_player.GetBuffer(CTestSoundPlayer::Centre), nullptr);
    ASSERT_EQ(m_player.PlayChannel(SPEAKER_FRONT_CENTER, FALSE), S_OK);
    Recording r = Play(5);
    EXPECT_EQ(r.At(0, 2), 0);
    // 707 ≈ 1000 × 0.7071: the first ramp sample split with equal power between the two front
    // speakers.
    EXPECT_NEAR(r.At(0, 0), 707, 1);
    EXPECT_NEAR(r.At(0, 1), 707, 1);
}

TEST_F(PlayerTest, LostBuffersAreRestoredAndRefilled) {
    ASSERT_EQ(m_player.Init(nullptr, nullptr), S_OK);
    ASSERT_EQ(m_player.LoadWave(m_sound.c_str()), S_OK);
    ASSERT_EQ(m_player.PlayChannel(SPEAKER_BACK_RIGHT, TRUE), S_OK);
    Play(2);
    // After the loss, the buffer reports DSBSTATUS_BUFFERLOST and stays silent until PlayChannel
    // restores it and refills it from the loaded sound.
    SndLoseAllBuffers();
    EXPECT_EQ(m_player.IsChannelPlaying(SPEAKER_BACK_RIGHT), 0);
    DWORD status = 0;
    m_player.GetBuffer(CTestSoundPlayer::BackRight)->GetStatus(&status);
    EXPECT_TRUE(status & DSBSTATUS_BUFFERLOST);
    ExpectRamp(Play(3), -1, 0, 0, false);

    ASSERT_EQ(m_player.PlayChannel(SPEAKER_BACK_RIGHT, FALSE), S_OK);
    ExpectRamp(Play(15), 5, 0, kSoundFrames, false);

    // A replacement sound that cannot be read leaves the old buffers, but nothing to refill
    // them with once they are lost.
    EXPECT_EQ(m_player.LoadWave(TempPath("missing.wav").c_str()), E_FAIL);
    SndLoseAllBuffers();
    EXPECT_EQ(m_player.PlayChannel(SPEAKER_BACK_RIGHT, FALSE), E_FAIL);
    ExpectRamp(Play(5), -1, 0, 0, false);
}

TEST_F(PlayerTest, ADeviceThatStaysGoneDoesNotHoldThePlayer) {
    ASSERT_EQ(m_player.Init(nullptr, nullptr), S_OK);
    ASSERT_EQ(m_player.LoadWave(m_sound.c_str()), S_OK);
    SndLoseAllBuffers();
    SndSetDevicesGone(TRUE);
    const auto start = std::chrono::steady_clock::now();
    // With the devices gone, PlayChannel keeps trying to restore for more than 0.5 s but less than
    // 5 s, then returns DSERR_BUFFERLOST.
    EXPECT_EQ(m_player.PlayChannel(SPEAKER_FRONT_LEFT, TRUE), DSERR_BUFFERLOST);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(waited, 0.5) << "it kept trying for a while";
    EXPECT_LT(waited, 5.0) << "and then gave up";
    SndSetDevicesGone(FALSE);
    // Once the devices are back, restoring and playing work again.
    ASSERT_EQ(m_player.PlayChannel(SPEAKER_FRONT_LEFT, FALSE), S_OK);
    ExpectRamp(Play(15), 0, 0, kSoundFrames, false);
}

TEST_F(PlayerTest, MissingSoundFileLeavesNoBuffers) {
    ASSERT_EQ(m_player.Init(nullptr, nullptr), S_OK);
    EXPECT_EQ(m_player.LoadWave(TempPath("missing.wav").c_str()), E_FAIL);
    EXPECT_EQ(m_player.PlayChannel(SPEAKER_FRONT_LEFT, TRUE), E_FAIL);
    // With no sound loaded there are no buffers, so neither playing nor rebuilding has anything to
    // work on.
    EXPECT_EQ(m_player.ApplySpeakerConfig(DSSPEAKER_5POINT1), E_FAIL) << "nothing to rebuild the buffers from";
    EXPECT_EQ(m_player.PlayChannel(SPEAKER_FRONT_LEFT, TRUE), E_FAIL);
}

TEST_F(PlayerTest, WithoutASoundDeviceEverythingFailsCleanly) {
    setenv("QM_AUDIO", "null", 1);
    // QM_AUDIO=null, set after SetUp, means there is no device. Init returns DSERR_NODRIVER, every
    // later call fails or does nothing, and Shutdown still returns S_OK.
    EXPECT_EQ(m_player.Init(nullptr, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(m_player.GetDeviceCount(), 0);
    EXPECT_EQ(m_player.LoadWave(m_sound.c_str()), E_FAIL);
    EXPECT_EQ(m_player.PlayChannel(SPEAKER_FRONT_LEFT, TRUE), E_FAIL);
    EXPECT_EQ(m_player.IsChannelPlaying(SPEAKER_FRONT_LEFT), E_FAIL);
    m_player.StopChannel(SPEAKER_FRONT_LEFT, TRUE);
    EXPECT_EQ(m_player.ApplySpeakerConfig(DSSPEAKER_5POINT1), E_FAIL);
    SndAdvance(1000);  // nothing to play: returns at once
    EXPECT_EQ(m_player.Shutdown(), S_OK);
}

TEST_F(PlayerTest, ShutdownReleasesEverything) {
    ASSERT_EQ(m_player.Init(nullptr, nullptr), S_OK);
    ASSERT_EQ(m_player.LoadWave(m_sound.c_str()), S_OK);
    ASSERT_EQ(m_player.PlayChannel(SPEAKER_FRONT_LEFT, TRUE), S_OK);
    EXPECT_EQ(m_player.Shutdown(), S_OK);
    EXPECT_EQ(m_player.GetBuffer(CTestSoundPlayer::FrontLeft), nullptr);
    EXPECT_EQ(m_player.GetDeviceCount(), 0);
    EXPECT_EQ(m_player.PlayChannel(SPEAKER_FRONT_LEFT, TRUE), E_FAIL);
    EXPECT_EQ(m_player.ApplySpeakerConfig(DSSPEAKER_5POINT1), E_FAIL);
    // The device is closed: time passes without anything recorded.
    size_t before = ReadRecording(m_recording).Frames();
    SndAdvance(10);
    EXPECT_EQ(ReadRecording(m_recording).Frames(), before);
    // And the player can be used again.
    ASSERT_EQ(m_player.Init(nullptr, nullptr), S_OK);
    ASSERT_EQ(m_player.LoadWave(m_sound.c_str()), S_OK);
    EXPECT_EQ(m_player.PlayChannel(SPEAKER_FRONT_LEFT, FALSE), S_OK);
}
