#pragma once
// Pure helpers of the sound mixer: which speakers a layout has, where a speaker's sound goes
// when the layout lacks that speaker, how a positioned 3D sound is spread over the speakers,
// and how one frame of a buffer is read as a mono sample.

#include <array>
#include <vector>

#include "platform/snd/WaveFormat.h"

namespace snd {

// Gains per speaker, indexed by the bit number of the speaker in a channel mask:
// 0 front left, 1 front right, 2 centre, 3 low frequency, 4 back left, 5 back right.
constexpr int kSpeakerSlots = 6;
using SpeakerGains = std::array<float, kSpeakerSlots>;

constexpr DWORD kSpeakers51 = 0x3F;
constexpr DWORD kSpeakersQuad = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT | SPEAKER_BACK_LEFT | SPEAKER_BACK_RIGHT;
constexpr DWORD kSpeakersStereo = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;

// The speakers of a device with that many channels (6: 5.1, 4: quad, otherwise stereo).
DWORD SpeakersOfChannels(int channels);
// The speakers a speaker configuration (DSSPEAKER_*, low byte) uses, within what the device has.
DWORD SpeakersInUse(DWORD speakerConfig, DWORD deviceSpeakers);

// Routes a channel mask to the speakers in use: present speakers take the sound as they are;
// a missing centre goes to both fronts at -3 dB, missing backs to the front of their side; a
// missing low-frequency speaker drops its sound, as a downmix does.
SpeakerGains RouteMask(DWORD channelMask, DWORD speakersInUse);

// Spreads a sound at (x, y, z) around a listener at the origin facing +z over the speakers in
// use: between the two neighbouring speakers of the ring front left (-45 degrees), front
// right (45), back right (135), back left (-135), at constant power. Without back speakers,
// sounds behind are mirrored to the front. A sound at the listener goes to all ring speakers.
// The distance gain follows the inverse-distance law from minDistance, no further than
// maxDistance.
SpeakerGains PanGains(float x, float y, float z, float minDistance, float maxDistance, DWORD speakersInUse);

// Whether a buffer format can be played: PCM or extensible PCM, 1 to 8 channels of 8 or 16
// bits, consistent block size and byte rate, a sane sample rate. An extensible format must be
// a whole WAVEFORMATEXTENSIBLE.
bool IsPlayableFormat(const WAVEFORMATEX& format);

// The mono value in [-1, 1] of frame `frame` of interleaved PCM data (the channels averaged).
float MonoSample(const BYTE* data, const WAVEFORMATEX& format, size_t frame);

}  // namespace snd
