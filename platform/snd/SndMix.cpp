/*
 * Speaker routing and panning for the mixer, plus the format check and sample reading for
 * secondary buffers. Speakers are single bits of a mask, and Slot turns one bit into an index into
 * SpeakerGains. SpeakersInUse narrows the program's speaker configuration to the speakers the
 * device has; with that set, RouteMask maps a multichannel buffer's channel mask onto speakers,
 * and PanGains spreads a positioned source over the front pair or the four-speaker ring, scaled by
 * distance. IsPlayableFormat decides which formats are accepted, and MonoSample folds one frame to
 * a single value.
 */
#include "platform/snd/SndMix.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/snd/DirectSound.h"

namespace snd {

namespace {

// This is 1/sqrt(2): a channel split over two speakers keeps its power, since 0.707² + 0.707² = 1.
constexpr float kHalfPower = 0.70710678f;
constexpr double kPi = 3.14159265358979323846;

// Zero or a mask with more than one bit gives -1.
int Slot(DWORD speaker) {
    for (int i = 0; i < kSpeakerSlots; ++i)
        if (speaker == (1u << i))
            return i;
    return -1;
}

// Gains below this are rounding left-overs of the panning law, not sound.
float Clean(double gain) { return gain < 1e-6 ? 0.0f : static_cast<float>(gain); }

}  // namespace

// For example, 5 channels give quad and 1 channel gives stereo.
DWORD SpeakersOfChannels(int channels) {
    if (channels >= 6)
        return kSpeakers51;
    if (channels >= 4)
        return kSpeakersQuad;
    return kSpeakersStereo;
}

DWORD SpeakersInUse(DWORD speakerConfig, DWORD deviceSpeakers) {
    DWORD wanted;
    // Only the low byte holds the configuration; higher bits are ignored. For example, SURROUND on
    // a quad device gives quad without the center, and an empty intersection falls back to stereo.
    switch (speakerConfig & 0xFF) {
        case DSSPEAKER_QUAD: wanted = kSpeakersQuad; break;
        case DSSPEAKER_SURROUND: wanted = kSpeakersQuad | SPEAKER_FRONT_CENTER; break;
        case DSSPEAKER_5POINT1:
        case DSSPEAKER_7POINT1: wanted = kSpeakers51; break;
        default: wanted = kSpeakersStereo; break;
    }
    DWORD inUse = wanted & deviceSpeakers;
    return inUse != 0 ? inUse : kSpeakersStereo;
}

// Folds each channel onto speakers in use. For example, a 5.1 mask on stereo gives FL 1 + 0.707 +
// 1 = 2.707 and the same for FR, with the LFE dropped, so gains can exceed 1.
SpeakerGains RouteMask(DWORD channelMask, DWORD inUse) {
    SpeakerGains gains{};
    for (int i = 0; i < kSpeakerSlots; ++i) {
        DWORD speaker = 1u << i;
        if (!(channelMask & speaker))
            continue;
        if (inUse & speaker) {
            gains[i] += 1.0f;
            continue;
        }
        switch (speaker) {
            case SPEAKER_FRONT_CENTER:
                gains[Slot(SPEAKER_FRONT_LEFT)] += kHalfPower;
                gains[Slot(SPEAKER_FRONT_RIGHT)] += kHalfPower;
                break;
            case SPEAKER_BACK_LEFT: gains[Slot(SPEAKER_FRONT_LEFT)] += 1.0f; break;
            case SPEAKER_BACK_RIGHT: gains[Slot(SPEAKER_FRONT_RIGHT)] += 1.0f; break;
            default: break;  // front speakers are always in use; a missing sub drops its sound
        }
    }
    return gains;
}

SpeakerGains PanGains(float x, float y, float z, float minDistance, float maxDistance, DWORD inUse) {
    SpeakerGains gains{};
    const bool hasBack = (inUse & SPEAKER_BACK_LEFT) && (inUse & SPEAKER_BACK_RIGHT);
    // The ring, clockwise from the front left, with each speaker's angle in degrees.
    struct RingSpeaker {
        DWORD speaker;
        double angle;
    };
    static const RingSpeaker quad[] = {{SPEAKER_FRONT_LEFT, -45}, {SPEAKER_FRONT_RIGHT, 45},
                                       {SPEAKER_BACK_RIGHT, 135}, {SPEAKER_BACK_LEFT, -135}};
    const int ringSize = hasBack ? 4 : 2;

    double distance = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    double gain = 1.0;
    // The gain is minDistance / d beyond the minimum, with d clamped at maxDistance when that is
    // not below the minimum. With min 1 and max 10, a distance of 4 gives 0.25 and a distance of
    // 20 gives 0.1; a minDistance of 0 or less turns the scaling off.
    if (minDistance > 0) {
        double d = distance;
        if (maxDistance >= minDistance && d > maxDistance)
            d = maxDistance;
        if (d > minDistance)
            gain = minDistance / d;
    }

    // A source straight above, below or at the listener has no direction, so it is spread evenly
    // at gain/sqrt(n) per speaker.
    if (std::fabs(x) < 1e-9 && std::fabs(z) < 1e-9) {
        float each = static_cast<float>(gain / std::sqrt(double(ringSize)));
        for (int i = 0; i < ringSize; ++i)
            gains[Slot(quad[i].speaker)] = each;
        return gains;
    }

    // For example, x = 1, z = 1 gives 45 degrees, which is the front right.
    double angle = std::atan2(double(x), double(z)) * 180.0 / kPi;  // 0 ahead, 90 right
    // Without back speakers, rear angles are mirrored to the front (135 becomes 45) and then
    // clamped to ±45, so a sound to the side stays on one speaker.
    if (!hasBack) {
        if (angle > 90)
            angle = 180 - angle;
        else if (angle < -90)
            angle = -180 - angle;
        if (angle < -45)
            angle = -45;
        if (angle > 45)
            angle = 45;
    }
    // Finds the adjacent speaker pair whose arc contains the angle; the span wraps around, so BL
    // (-135) to FL (-45) is 90.
    for (int i = 0; i < ringSize; ++i) {
        const RingSpeaker& a = quad[i];
        const RingSpeaker& b = quad[(i + 1) % ringSize];
        double span = b.angle - a.angle;
        if (span <= 0)
            span += 360;
        double offset = angle - a.angle;
        while (offset < 0)
            offset += 360;
        while (offset >= 360)
            offset -= 360;
        if (offset > 360 - 1e-7)
            offset = 0;  // a hair before a speaker's angle is that speaker
        if (offset > span + 1e-7)
            continue;
        if (offset > span)
            offset = span;
        // Equal-power crossfade: straight ahead between FL and FR, the offset is 45 and t = π/4,
        // so each speaker gets 0.707 times the gain.
        double t = offset / span * (kPi / 2);
        gains[Slot(a.speaker)] = Clean(std::cos(t) * gain);
        gains[Slot(b.speaker)] = Clean(std::sin(t) * gain);
        break;
    }
    return gains;
}

// Accepts 8- or 16-bit integer PCM with 1–8 channels at 100–200000 Hz, with a consistent block
// size and byte rate; 44100 Hz 16-bit stereo needs a block of 4 and 176400 bytes per second.
bool IsPlayableFormat(const WAVEFORMATEX& f) {
    if (f.wFormatTag != WAVE_FORMAT_PCM && f.wFormatTag != WAVE_FORMAT_EXTENSIBLE)
        return false;
    if (f.wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        // The block is whole (cbSize says so) and its samples are integers, not floats or a code.
        if (f.cbSize < sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX))
            return false;
        GUID subFormat;
        // The cbSize check above ensures the bytes past WAVEFORMATEX are present; they are read by
        // offset because f is only typed as the short header.
        std::memcpy(&subFormat, reinterpret_cast<const BYTE*>(&f) + offsetof(WAVEFORMATEXTENSIBLE, SubFormat),
                    sizeof subFormat);
        if (!(subFormat == KSDATAFORMAT_SUBTYPE_PCM))
            return false;
    }
    if (f.nChannels < 1 || f.nChannels > 8)
        return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16)
        return false;
    if (f.nSamplesPerSec < 100 || f.nSamplesPerSec > 200000)
        return false;
    if (f.nBlockAlign != f.nChannels * (f.wBitsPerSample / 8))
        return false;
    return f.nAvgBytesPerSec == static_cast<DWORD>(f.nBlockAlign) * f.nSamplesPerSec;
}

// Averages the channels of one frame into about [-1, 1). 8-bit samples are unsigned and centered
// on 128, so 192 gives 0.5; 16-bit samples are copied out with memcpy, so no aligned read is
// needed.
float MonoSample(const BYTE* data, const WAVEFORMATEX& f, size_t frame) {
    const BYTE* p = data + frame * f.nBlockAlign;
    float sum = 0;
    for (int c = 0; c < f.nChannels; ++c) {
        if (f.wBitsPerSample == 8) {
            sum += (static_cast<int>(p[c]) - 128) / 128.0f;
        } else {
            std::int16_t v;
            std::memcpy(&v, p + 2 * c, sizeof v);
            sum += v / 32768.0f;
        }
    }
    return sum / f.nChannels;
}

}  // namespace snd
