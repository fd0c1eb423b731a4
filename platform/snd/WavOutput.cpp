// The WAV-file device: records the mix into a file instead of playing it, rendering only as
// far as SndAdvance asks, so tests see exactly which speaker channel carries which samples.
// The recording belongs to the file, not to a device object: a device closed and opened again
// on the same file (as a rebuild of the sound buffers does) goes on recording behind what is
// there. The header is brought up to date after every step, so the file is always complete.

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "platform/snd/SndMix.h"
#include "platform/snd/SndOutput.h"

namespace snd {

namespace {

void Put16(std::FILE* f, unsigned v) {
    std::fputc(v & 0xFF, f);
    std::fputc((v >> 8) & 0xFF, f);
}

void Put32(std::FILE* f, DWORD v) {
    Put16(f, v & 0xFFFF);
    Put16(f, v >> 16);
}

class Recording {
public:
    Recording(const std::string& path, int channels, DWORD mask) : m_channels(channels), m_mask(mask) {
        m_file = std::fopen(path.c_str(), "wb");
        if (m_file != nullptr)
            WriteHeader();
    }
    ~Recording() {
        if (m_file != nullptr)
            std::fclose(m_file);
    }
    int Channels() const { return m_channels; }
    bool IsOpen() const { return m_file != nullptr; }
    // Another device with another channel count took the file over: this recording ends.
    void Detach() {
        if (m_file != nullptr)
            std::fclose(m_file);
        m_file = nullptr;
    }

    void Append(const std::int16_t* samples, DWORD frames) {
        if (m_file == nullptr)
            return;
        std::fseek(m_file, 0, SEEK_END);
        for (DWORD i = 0; i < frames * static_cast<DWORD>(m_channels); ++i)
            Put16(m_file, static_cast<std::uint16_t>(samples[i]));
        m_frames += frames;
        WriteHeader();
    }

private:
    // WAVE_FORMAT_EXTENSIBLE with the channel mask, so a reader knows which channel is which.
    void WriteHeader() {
        const DWORD block = 2 * m_channels;
        const DWORD data = m_frames * block;
        std::fseek(m_file, 0, SEEK_SET);
        std::fwrite("RIFF", 1, 4, m_file);
        Put32(m_file, 4 + 8 + 40 + 8 + data);
        std::fwrite("WAVEfmt ", 1, 8, m_file);
        Put32(m_file, 40);
        Put16(m_file, WAVE_FORMAT_EXTENSIBLE);
        Put16(m_file, m_channels);
        Put32(m_file, kOutputRate);
        Put32(m_file, kOutputRate * block);
        Put16(m_file, block);
        Put16(m_file, 16);
        Put16(m_file, 22);
        Put16(m_file, 16);
        Put32(m_file, m_mask);
        std::fwrite(&KSDATAFORMAT_SUBTYPE_PCM, 1, sizeof(GUID), m_file);
        std::fwrite("data", 1, 4, m_file);
        Put32(m_file, data);
        std::fflush(m_file);
    }

    std::FILE* m_file = nullptr;
    int m_channels;
    DWORD m_mask;
    DWORD m_frames = 0;
};

std::mutex g_recordingsLock;
std::map<std::string, std::shared_ptr<Recording>>& Recordings() {
    static std::map<std::string, std::shared_ptr<Recording>> recordings;
    return recordings;
}

class WavOutput final : public Output {
public:
    WavOutput(std::shared_ptr<Recording> recording, int channels) : m_recording(std::move(recording)) {
        // Channel order of the file: the order of the speaker bits, as WAVE_FORMAT_EXTENSIBLE has it.
        DWORD speakers = SpeakersOfChannels(channels);
        for (int i = 0; i < kSpeakerSlots; ++i)
            if (speakers & (1u << i))
                m_speakers.push_back(1u << i);
    }
    DWORD Rate() const override { return kOutputRate; }
    const std::vector<DWORD>& ChannelSpeakers() const override { return m_speakers; }
    void Attach(Renderer* renderer) override { m_renderer = renderer; }
    void Detach() override { m_renderer = nullptr; }
    void Wake() override {}
    bool IsRealTime() const override { return false; }
    bool Reopen() override { return true; }

    void Advance(DWORD frames) override {
        if (m_renderer == nullptr)
            return;
        constexpr DWORD kStep = 1024;
        std::vector<std::int16_t> block(kStep * m_speakers.size());
        while (frames > 0) {
            DWORD n = frames < kStep ? frames : kStep;
            m_renderer->Render(block.data(), n);
            std::lock_guard<std::mutex> lock(g_recordingsLock);
            m_recording->Append(block.data(), n);
            frames -= n;
        }
    }

private:
    std::shared_ptr<Recording> m_recording;
    Renderer* m_renderer = nullptr;
    std::vector<DWORD> m_speakers;
};

struct WavModel {
    const char* module;
    const char* name;
    int channels;
};
constexpr WavModel kModels[] = {{"wav6", "5.1", 6}, {"wav4", "quad", 4}, {"wav2", "stereo", 2}};

}  // namespace

std::vector<DeviceInfo> ListWavDevices(const std::string& path) {
    std::vector<DeviceInfo> devices;
    devices.push_back({GUID_NULL, "Primary Sound Driver", "", "6"});
    for (const WavModel& m : kModels)
        devices.push_back({GuidFromName(m.module), std::string("WAV recorder ") + m.name + " (" + path + ")", m.module,
                           std::to_string(m.channels)});
    return devices;
}

std::unique_ptr<Output> OpenWavDevice(const std::string& path, int channels) {
    std::lock_guard<std::mutex> lock(g_recordingsLock);
    auto& recording = Recordings()[path];
    if (!recording || !recording->IsOpen() || recording->Channels() != channels) {
        if (recording)
            recording->Detach();
        recording = std::make_shared<Recording>(path, channels, SpeakersOfChannels(channels));
    }
    if (!recording->IsOpen()) {
        Recordings().erase(path);
        return nullptr;
    }
    return std::make_unique<WavOutput>(recording, channels);
}

}  // namespace snd
