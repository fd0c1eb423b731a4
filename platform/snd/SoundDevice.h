#pragma once
// The device object behind IDirectSound: its primary buffer, its secondary buffers and the
// mixer that renders whatever plays into the output's channels.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/snd/DirectSound.h"
#include "platform/snd/SndMix.h"
#include "platform/snd/SndOutput.h"

namespace snd {

class SoundBuffer;
class PrimaryBuffer;

class SoundDevice final : public IDirectSound, public Renderer {
public:
    // id names the device for the speaker configuration, which outlives the device object
    // (the platform keeps it as a system setting).
    SoundDevice(std::unique_ptr<Output> output, const GUID& id);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) override;
    HRESULT GetSpeakerConfig(DWORD* config) override;
    HRESULT SetSpeakerConfig(DWORD config) override;

    bool Render(std::int16_t* out, DWORD frames) override;
    void OnDeviceLost() override;

    // Plays `milliseconds` of time on an output that renders on request.
    void Advance(DWORD milliseconds);
    bool IsRealTime() const { return m_output->IsRealTime(); }

    // For the buffers.
    std::mutex& Lock() { return m_lock; }
    bool HasPriority() const { return m_level >= DSSCL_PRIORITY; }
    bool IsMultichannel() const { return m_speakers == kSpeakers51; }
    DWORD SpeakersInUseLocked() const { return SpeakersInUse(m_speakerConfig, m_speakers); }
    void Detach(SoundBuffer* buffer);
    void Woken() { m_output->Wake(); }
    bool ReopenOutput();

private:
    ~SoundDevice() override;

    std::atomic<ULONG> m_refs{1};
    std::unique_ptr<Output> m_output;
    DWORD m_speakers;       // what the device has
    DWORD m_speakerConfig;  // DSSPEAKER_*
    DWORD m_level = 0;      // cooperative level
    GUID m_id;
    std::mutex m_lock;
    std::vector<SoundBuffer*> m_buffers;
    std::vector<float> m_mix;
};

// Whether SndSetDevicesGone holds every device away.
bool DevicesGone();

// Every open device, for SndAdvance and SndLoseAllBuffers.
void RegisterDevice(SoundDevice* device);
void UnregisterDevice(SoundDevice* device);

}  // namespace snd
