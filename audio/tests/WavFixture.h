#pragma once
// Builds small RIFF files byte by byte for the tests, and reads recordings back.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio/CWaveReader.h"

namespace fixture {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
inline void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void PutId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

// A chunk with its id, stated size (the real size unless given) and pad byte.
inline Bytes Chunk(const char* id, const Bytes& data, long statedSize = -1) {
    Bytes b;
    PutId(b, id);
    Put32(b, statedSize < 0 ? static_cast<std::uint32_t>(data.size()) : static_cast<std::uint32_t>(statedSize));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1)
        b.push_back(0);
    return b;
}

inline Bytes Riff(const char* form, const std::vector<Bytes>& chunks) {
    Bytes body;
    PutId(body, form);
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    return Chunk("RIFF", body);
}

// The 16-byte PCM part of a format block, optionally followed by a count of extra bytes.
inline Bytes Fmt(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits) {
    Bytes b;
    unsigned block = channels * bits / 8;
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * block);
    Put16(b, block);
    Put16(b, bits);
    return b;
}

// 16-bit mono samples 1000, 1001, ...: each sample tells its own position.
inline Bytes RampSamples(unsigned frames) {
    Bytes b;
    for (unsigned i = 0; i < frames; ++i)
        Put16(b, 1000 + i);
    return b;
}

inline Bytes MonoWave(std::uint32_t rate, unsigned frames) {
    return Riff("WAVE", {Chunk("fmt ", Fmt(1, 1, rate, 16)), Chunk("data", RampSamples(frames))});
}

inline std::string TempPath(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("qm_audio_tests_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

inline std::string Write(const std::string& name, const Bytes& bytes) {
    std::string path = TempPath(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f != nullptr) {
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

// A recording read back with the reader under test: channel count and interleaved samples.
struct Recording {
    int channels = 0;
    DWORD channelMask = 0;
    std::vector<std::int16_t> samples;
    size_t Frames() const { return channels ? samples.size() / channels : 0; }
    std::int16_t At(size_t frame, int channel) const { return samples[frame * channels + channel]; }
};

inline Recording ReadRecording(const std::string& path) {
    Recording r;
    CWaveReader reader;
    if (FAILED(reader.Open(path.c_str())))
        return r;
    const WAVEFORMATEX* f = reader.GetFormat();
    r.channels = f->nChannels;
    if (f->wFormatTag == WAVE_FORMAT_EXTENSIBLE && f->cbSize >= 22)
        r.channelMask = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(f)->dwChannelMask;
    std::vector<BYTE> bytes(reader.GetSize());
    UINT got = 0;
    reader.Read(static_cast<UINT>(bytes.size()), bytes.data(), &got);
    r.samples.resize(got / 2);
    for (size_t i = 0; i < r.samples.size(); ++i)
        r.samples[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return r;
}

}  // namespace fixture
