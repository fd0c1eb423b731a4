#pragma once
// Sample format blocks as the platform's multimedia headers define them: the packed 18-byte
// WAVEFORMATEX (extra bytes follow it, counted by cbSize) and the 40-byte WAVEFORMATEXTENSIBLE
// that adds valid bits, a speaker channel mask and a sub-format. Written from the public
// documentation.

#include "platform/core/ComTypes.h"

constexpr WORD WAVE_FORMAT_PCM = 0x0001;
constexpr WORD WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// Speaker bits of a channel mask.
constexpr DWORD SPEAKER_FRONT_LEFT = 0x01;
constexpr DWORD SPEAKER_FRONT_RIGHT = 0x02;
constexpr DWORD SPEAKER_FRONT_CENTER = 0x04;
constexpr DWORD SPEAKER_LOW_FREQUENCY = 0x08;
constexpr DWORD SPEAKER_BACK_LEFT = 0x10;
constexpr DWORD SPEAKER_BACK_RIGHT = 0x20;

#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;  // extra bytes behind these 18
};

struct WAVEFORMATEXTENSIBLE {
    WAVEFORMATEX Format;
    union {
        WORD wValidBitsPerSample;
        WORD wSamplesPerBlock;
        WORD wReserved;
    } Samples;
    DWORD dwChannelMask;
    GUID SubFormat;
};
#pragma pack(pop)

static_assert(sizeof(WAVEFORMATEX) == 18);
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40);

// {00000001-0000-0010-8000-00AA00389B71}
constexpr GUID KSDATAFORMAT_SUBTYPE_PCM{0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
