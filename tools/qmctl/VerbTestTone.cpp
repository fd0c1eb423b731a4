// qmctl test-tone: plays the speaker test sound on one speaker through the same player the
// panel uses.

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/CTestSoundPlayer.h"
#include "tools/qmctl/Verb.h"

namespace qmctl {

namespace {

// One row per speaker word the command line accepts: name is what the user types, mask is the
// speaker bit handed to PlayChannel and StopChannel, and text is the wording used in messages.
struct SpeakerName {
    const char* name;
    DWORD mask;
    const char* text;
};
// The six names are distinct, so the lookup in RunTestTone, which walks the whole table, finds at
// most one row.
constexpr SpeakerName kSpeakerNames[] = {
    {"fl", SPEAKER_FRONT_LEFT, "front left"},   {"fr", SPEAKER_FRONT_RIGHT, "front right"},
    {"rl", SPEAKER_BACK_LEFT, "rear left"},     {"rr", SPEAKER_BACK_RIGHT, "rear right"},
    {"c", SPEAKER_FRONT_CENTER, "centre"},      {"lfe", SPEAKER_LOW_FREQUENCY, "low frequency"},
};

// Upper bound, in seconds, for a looping play. ParseSeconds refuses anything above it, so the wait
// is at most 600000 ms, which fits a DWORD.
constexpr double kMaxSeconds = 600;

// The test sound beside the qmctl program (the build puts it there), else in the current folder.
std::string DefaultSoundFile() {
    // readlink does not add a terminating null and returns -1 on failure. The string is therefore
    // built from n alone, and one byte of the buffer stays spare.
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string path(self, static_cast<size_t>(n));
        // Keeps everything up to and including the last slash, so "/usr/bin/qmctl" becomes
        // "/usr/bin/". With no slash, npos + 1 wraps to 0 and only the file name remains.
        path.resize(path.rfind('/') + 1);
        path += "QmTest.wav";
        if (::access(path.c_str(), R_OK) == 0)
            return path;
    }
    // If no readable copy sits beside the program, the relative name is used and resolves against
    // the current directory when the player opens it.
    return "QmTest.wav";
}

// strtod alone would accept leading spaces, trailing junk, "inf" and "nan", and each is refused
// here. For example, "1.5" gives 1.5, "1.5s" stops at 's', " 2" fails the isspace test and "1e999"
// sets ERANGE. errno is cleared first because strtod only sets it on error.
double ParseSeconds(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || *end != '\0' || errno == ERANGE ||
        !std::isfinite(value))
        throw UsageError("seconds: '" + text + "' is not a number");
    // Zero and negative times are refused, so a loop always has a positive length. A tiny value
    // such as 0.0001 passes and is later rounded up to 1 ms.
    if (value <= 0 || value > kMaxSeconds)
        throw UsageError("seconds: " + text + " is outside 0 to 600");
    return value;
}

// Why the player could not take the sound file: unreadable, not a WAVE file, or a format the
// output cannot play.
std::string WhyNotPlayable(const std::string& file) {
    // Checked first so that the message carries the system's reason, such as a missing file, which
    // the wave reader's failure code would not give.
    if (::access(file.c_str(), R_OK) != 0)
        return "cannot read the test sound '" + file + "': " + std::strerror(errno);
    // The file is opened a second time only to describe why LoadWave failed. Its format fields are
    // printed so the user can see whether the tag, the channel count or the bit depth is what the
    // player would not take.
    CWaveReader reader;
    if (FAILED(reader.Open(file.c_str())))
        return "cannot read the test sound '" + file + "': not a RIFF/WAVE file";
    const WAVEFORMATEX& f = *reader.GetFormat();
    char format[96];
    std::snprintf(format, sizeof format, "format tag 0x%04X, %u channels, %u bits", f.wFormatTag,
                  static_cast<unsigned>(f.nChannels), static_cast<unsigned>(f.wBitsPerSample));
    return "cannot play the test sound '" + file + "' (" + format + "; PCM of 8 or 16 bits plays)";
}

// Prints an HRESULT as eight hex digits. The cast to unsigned makes a failure code such as -1
// print as 0xFFFFFFFF instead of with a sign.
std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// Options may appear anywhere among the arguments, and the remaining words are the speaker and
// optional seconds. Playback needs Init, then LoadWave, then PlayChannel, in that order, and ends
// with StopChannel and then Shutdown.
int RunTestTone(const Args& args) {
    std::string device = "Quelmark DA461z Audio";
    std::string file = DefaultSoundFile();
    Args positional;
    for (size_t i = 0; i < args.size(); ++i) {
        // Each option takes the next word as its value, even if that word starts with '-'.
        if (args[i] == "--device" || args[i] == "--file") {
            if (i + 1 >= args.size())
                throw UsageError(args[i] + " needs a value");
            (args[i] == "--device" ? device : file) = args[i + 1];
            ++i;
        } else if (args[i].size() > 1 && args[i][0] == '-' && !std::isdigit(static_cast<unsigned char>(args[i][1]))) {
            throw UsageError("unknown option '" + args[i] + "'");
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.empty())
        throw UsageError("which speaker? (fl, fr, rl, rr, c, lfe)");
    // At most a speaker and a time. The message quotes the second word, because everything after
    // it is extra.
    if (positional.size() > 2)
        throw UsageError("too many arguments after '" + positional[1] + "'");

    // Matching is exact and case-sensitive: "FL" is an unknown speaker.
    const SpeakerName* speaker = nullptr;
    for (const SpeakerName& s : kSpeakerNames)
        if (positional[0] == s.name)
            speaker = &s;
    if (speaker == nullptr)
        throw UsageError("unknown speaker '" + positional[0] + "' (fl, fr, rl, rr, c, lfe)");
    // A second word alone decides looping. Without it, seconds stays 0 and is never read.
    const bool loop = positional.size() == 2;
    const double seconds = loop ? ParseSeconds(positional[1]) : 0;

    CTestSoundPlayer player;
    HRESULT hr = player.Init(nullptr, device.c_str());
    if (FAILED(hr))
        throw UsageError("no sound device to play on (" + Hex(hr) + "; QM_AUDIO selects the output)");
    // LoadWave only reports failure, so WhyNotPlayable inspects the file again to give a reason.
    if (FAILED(player.LoadWave(file.c_str())))
        throw UsageError(WhyNotPlayable(file));
    // With TRUE the sound repeats until StopChannel. With FALSE it plays once.
    hr = player.PlayChannel(speaker->mask, loop ? TRUE : FALSE);
    if (FAILED(hr))
        throw UsageError(std::string("the ") + speaker->text + " speaker has no sound buffer on this device (" +
                         Hex(hr) + ")");

    // Played once, the sound lasts as long as its data; looping, as long as asked.
    DWORD milliseconds;
    if (loop) {
        // Rounded up, so that a time too short to count still plays something.
        milliseconds = static_cast<DWORD>(std::ceil(seconds * 1000));
    } else {
        // The format is read from the first speaker slot that holds a buffer.
        IDirectSoundBuffer* buffer = nullptr;
        for (int i = 0; i < CTestSoundPlayer::SpeakerSlots && buffer == nullptr; ++i)
            buffer = player.GetBuffer(static_cast<CTestSoundPlayer::Speaker>(i));
        WAVEFORMATEX format{};
        buffer->GetFormat(&format, sizeof format, nullptr);
        // Milliseconds are the byte count times 1000 over the byte rate, rounded up, in 64 bits so
        // the product cannot overflow. For example, 88200 bytes at 44100 bytes/s gives 2000 ms,
        // and 88201 bytes gives 2001 ms. A zero byte rate gives 0 ms instead of a division by
        // zero.
        milliseconds = format.nAvgBytesPerSec ? static_cast<DWORD>(
                           (static_cast<unsigned long long>(player.GetBufferBytes()) * 1000 + format.nAvgBytesPerSec - 1) /
                           format.nAvgBytesPerSec)
                                              : 0;
    }
    // Shows the time actually waited, so 0.0001 s, rounded up to 1 ms, prints as 0.00 s.
    std::printf("playing the test sound on the %s speaker for %.2f s\n", speaker->text, milliseconds / 1000.0);
    // The flush makes the line appear before the wait, even when stdout is a file or a pipe.
    std::fflush(stdout);
    SndAdvance(milliseconds);
    // The channel is stopped only after SndAdvance has been given the computed time, and then the
    // player is shut down.
    player.StopChannel(speaker->mask, TRUE);
    player.Shutdown();
    return 0;
}

}  // namespace

// Listed in AllVerbs. main prints the synopsis in --help, prints help for "test-tone --help" and
// calls RunTestTone with the words after the verb.
extern const Verb kTestToneVerb = {
    "test-tone",
    "SPEAKER [SECONDS]   play the speaker test sound (fl, fr, rl, rr, c, lfe)",
    "usage: qmctl test-tone SPEAKER [SECONDS] [--device NAME] [--file FILE.wav]\n"
    "\n"
    "Plays the speaker test sound on one speaker: fl (front left), fr (front right),\n"
    "rl (rear left), rr (rear right), c (centre) or lfe (low frequency). Without SECONDS\n"
    "the sound plays once; with SECONDS (up to 600) it repeats for that long.\n"
    "\n"
    "  --device NAME   the output device whose description contains NAME (the last\n"
    "                  match); default \"Quelmark DA461z Audio\", else the default device\n"
    "  --file FILE     another test sound (RIFF/WAVE PCM) instead of QmTest.wav\n"
    "\n"
    "QM_AUDIO chooses the output: alsa, null, or wav:FILE to record into FILE what\n"
    "would have been played. On a 2- or 4-channel device the speakers are placed\n"
    "around the listener and c and lfe have no sound buffer.\n",
    &RunTestTone,
};

}  // namespace qmctl
