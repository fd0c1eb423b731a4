// qmctl test-tone end to end, recording through the WAV-file output.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "audio/tests/WavFixture.h"

using namespace fixture;

namespace {

// The command's exit code (-1 when it did not exit normally) and everything it wrote to stdout and
// stderr.
struct Result {
    int status = -1;
    std::string out, err;
};

std::string Slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs qmctl test-tone through the shell with QM_AUDIO set for that one command. Stdout and stderr
// go to temporary files that are read back afterwards. The audio value and paths are wrapped in
// single quotes, so none of them may contain one.
Result Qmctl(const std::string& audio, const std::string& args) {
    const std::string out = TempPath("qmctl.out"), err = TempPath("qmctl.err");
    std::string command = "QM_AUDIO='" + audio + "' '" QMCTL_PATH "' test-tone " + args + " >'" + out + "' 2>'" + err + "'";
    int raw = std::system(command.c_str());
    Result r;
    // WEXITSTATUS is only meaningful after a normal exit; a signal leaves status -1, which no test
    // expects.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

// Counts newline characters, which is how the tests check that an error message is one line.
size_t Lines(const std::string& text) {
    size_t n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

}  // namespace

TEST(QmctlTestTone, PlaysTheTestSoundOnTheChosenSpeakerOnly) {
    struct Case {
        const char* speaker;
        int channel;  // in the 5.1 recording: FL FR C LFE BL BR
    } cases[] = {{"fl", 0}, {"fr", 1}, {"c", 2}, {"lfe", 3}, {"rl", 4}, {"rr", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speaker);
        std::string recording = TempPath(std::string("tone-") + c.speaker + ".wav");
        // 0.25 s at the recording's 44100 frames per second gives the 11025 frames checked below.
        Result r = Qmctl("wav:" + recording, std::string(c.speaker) + " 0.25");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;
        Recording rec = ReadRecording(recording);
        ASSERT_EQ(rec.channels, 6);
        EXPECT_EQ(rec.Frames(), 11025u);
        int loudest = 0;
        for (size_t i = 0; i < rec.Frames(); ++i) {
            for (int ch = 0; ch < 6; ++ch) {
                // Every other channel must be exactly 0 in every frame, while the chosen one only
                // needs a peak above 8000.
                if (ch != c.channel)
                    ASSERT_EQ(rec.At(i, ch), 0) << "frame " << i << " channel " << ch;
                else
                    loudest = std::max(loudest, std::abs(static_cast<int>(rec.At(i, ch))));
            }
        }
        EXPECT_GT(loudest, 8000) << "the test sound is clearly audible";
    }
}

TEST(QmctlTestTone, WithoutSecondsPlaysTheSoundOnce) {
    std::string recording = TempPath("once.wav");
    Result r = Qmctl("wav:" + recording, "fl");
    ASSERT_EQ(r.status, 0) << r.err;
    Recording rec = ReadRecording(recording);
    // 39690 frames / 44100 per second = 0.9 s.
    EXPECT_EQ(rec.Frames(), 39690u) << "0.9 s of QmTest.wav";

    recording = TempPath("brief.wav");
    ASSERT_EQ(Qmctl("wav:" + recording, "fl 0.0001").status, 0);
    // 1 ms at 44100 per second is 44.1 frames, recorded as 44.
    EXPECT_EQ(ReadRecording(recording).Frames(), 44u) << "a time too short to count plays 1 ms";
}

TEST(QmctlTestTone, BadInputIsOneLineAndStatusTwo) {
    const std::string wav = "wav:" + TempPath("bad.wav");
    // A well-formed RIFF/WAVE file with 24-bit mono samples. Its expected message differs from the
    // file-reading errors, so it gets as far as playback.
    const std::string deep = Write("deep.wav", Riff("WAVE", {Chunk("fmt ", Fmt(1, 1, 44100, 24)),
                                                             Chunk("data", Bytes(300, 0x11))}));
    // 64 'x' bytes with no RIFF header at all.
    const std::string notWave = Write("not-wave.wav", Bytes(64, 'x'));
    struct Case {
        const char* audio;
        std::string args;
        const char* mentions;
    } cases[] = {
        {"", "", "speaker"},
        {"", "left", "unknown speaker 'left'"},
        {"", "fl abc", "'abc' is not a number"},
        {"", "fl -1", "outside"},
        {"", "fl 0", "outside"},
        {"", "fl 1 2", "too many"},
        {"", "fl --loud", "unknown option"},
        {"", "fl --file", "needs a value"},
        {"", "fl --file /nonexistent/x.wav", "cannot read the test sound '/nonexistent/x.wav': No such file"},
        {"", "fl --file " + notWave, "not a RIFF/WAVE file"},
        {"", "fl --file " + deep, "cannot play the test sound"},
        {"null", "fl 1", "no sound device"},
        {"quad", "c 1", "no sound buffer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Cases with an empty audio value and the quad case record to the WAV file. Only quad adds
        // --device quad, and "null" is passed through unchanged.
        std::string audio = c.audio[0] == '\0' ? wav : std::string(c.audio) == "quad" ? wav : c.audio;
        std::string args = c.args;
        if (std::string(c.audio) == "quad")
            args += " --device quad";
        Result r = Qmctl(audio, args);
        // Each bad input must give status 2 and exactly one stderr line containing the expected
        // phrase.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(Lines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    }
}
