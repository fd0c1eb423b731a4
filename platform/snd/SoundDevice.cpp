/*
 * Implements the IDirectSound device on top of an Output. The constructor reduces the output's
 * channel speakers to a whole 5.1, quad or stereo layout and picks a default speaker
 * configuration. A configuration stored under the device GUID overrides that default. The device
 * then registers itself and becomes the output's renderer. Secondary buffers are listed in
 * m_buffers under m_lock, and Render, called by the output, mixes them all under that same lock.
 */
#include "platform/snd/SoundDevice.h"

#include "platform/snd/PrimaryBuffer.h"
#include "platform/snd/SoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace snd {

namespace {

// Speaker configurations per device GUID, kept across device objects and guarded by g_configLock;
// the function-local static is built on first use.
std::mutex g_configLock;
std::vector<std::pair<GUID, DWORD>>& SpeakerConfigs() {
    static std::vector<std::pair<GUID, DWORD>> configs;
    return configs;
}

}  // namespace

SoundDevice::SoundDevice(std::unique_ptr<Output> output, const GUID& id) : m_output(std::move(output)), m_id(id) {
    m_speakers = 0;
    for (DWORD s : m_output->ChannelSpeakers())
        m_speakers |= s;
    // Only a complete layout counts: speakers FL, FR, C, LFE (0x0F) match neither 0x3F nor quad's
    // four corners, so the device is treated as stereo.
    if ((m_speakers & kSpeakers51) == kSpeakers51)
        m_speakers = kSpeakers51;
    else if ((m_speakers & kSpeakersQuad) == kSpeakersQuad)
        m_speakers = kSpeakersQuad;
    else
        m_speakers = kSpeakersStereo;
    m_speakerConfig = m_speakers == kSpeakers51 ? DSSPEAKER_5POINT1
                      : m_speakers == kSpeakersQuad ? DSSPEAKER_QUAD
                                                    : DSSPEAKER_STEREO;
    {
        std::lock_guard<std::mutex> lock(g_configLock);
        // A stored configuration replaces the default derived from the speakers; SetSpeakerConfig
        // keeps at most one entry per GUID.
        for (const auto& [device, config] : SpeakerConfigs())
            if (device == m_id)
                m_speakerConfig = config;
    }
    RegisterDevice(this);
    // Attach comes last because a real-time output may call Render at once, and Render needs
    // m_speakers and m_speakerConfig set.
    m_output->Attach(this);
}

SoundDevice::~SoundDevice() {
    UnregisterDevice(this);
    // A writer thread may be inside Render until this returns; Render reads m_output, so the
    // output must stay whole until then.
    m_output->Detach();
}

ULONG SoundDevice::AddRef() { return ++m_refs; }

ULONG SoundDevice::Release() {
    ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT SoundDevice::SetCooperativeLevel(HWND, DWORD level) {
    // m_level stays 0 until a call passes this check, and CreateSoundBuffer refuses to work at
    // level 0.
    if (level < DSSCL_NORMAL || level > 3)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(m_lock);
    m_level = level;
    return DS_OK;
}

HRESULT SoundDevice::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) {
    if (buffer == nullptr)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    // A descriptor shorter by one trailing GUID is still accepted.
    if (desc == nullptr || outer != nullptr || desc->dwSize < sizeof(DSBUFFERDESC) - sizeof(GUID))
        return DSERR_INVALIDPARAM;
    if (m_level == 0)
        return DSERR_INVALIDCALL;  // no cooperative level set yet
    // The primary buffer is not put in m_buffers, so Render never mixes it.
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr)
            return DSERR_INVALIDPARAM;
        *buffer = new PrimaryBuffer(this, desc->dwFlags);
        return DS_OK;
    }
    if (desc->lpwfxFormat == nullptr || !IsPlayableFormat(*desc->lpwfxFormat))
        return DSERR_BADFORMAT;
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX)
        return DSERR_INVALIDPARAM;
    WAVEFORMATEXTENSIBLE format{};
    // IsPlayableFormat has already checked that an extensible block is whole, so copying
    // FormatSize bytes stays within the caller's block.
    std::memcpy(&format, desc->lpwfxFormat, FormatSize(*desc->lpwfxFormat));
    // cbSize is rewritten to match the bytes kept, so GetFormat reports a consistent block
    // whatever the caller passed.
    if (format.Format.wFormatTag == WAVE_FORMAT_PCM)
        format.Format.cbSize = 0;
    else
        format.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    // Positioned sounds are mono, as on the platform.
    if ((desc->dwFlags & DSBCAPS_CTRL3D) && format.Format.nChannels != 1)
        return DSERR_INVALIDPARAM;
    SoundBuffer* created;
    try {
        created = new SoundBuffer(this, *desc, format);
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    // The list is changed under m_lock because a writer thread walks it in Render.
    std::lock_guard<std::mutex> lock(m_lock);
    m_buffers.push_back(created);
    *buffer = created;
    return DS_OK;
}

HRESULT SoundDevice::GetSpeakerConfig(DWORD* config) {
    if (config == nullptr)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(m_lock);
    *config = m_speakerConfig;
    return DS_OK;
}

HRESULT SoundDevice::SetSpeakerConfig(DWORD config) {
    // Only the low byte is checked as the layout, but the whole value is stored and returned by
    // GetSpeakerConfig.
    DWORD layout = config & 0xFF;
    if (layout < DSSPEAKER_HEADPHONE || layout > DSSPEAKER_7POINT1)
        return DSERR_INVALIDPARAM;
    {
        std::lock_guard<std::mutex> lock(g_configLock);
        auto& configs = SpeakerConfigs();
        auto it = std::find_if(configs.begin(), configs.end(), [this](const auto& c) { return c.first == m_id; });
        if (it != configs.end())
            it->second = config;
        else
            configs.emplace_back(m_id, config);
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_speakerConfig = config;
    return DS_OK;
}

void SoundDevice::Detach(SoundBuffer* buffer) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), buffer), m_buffers.end());
}

bool SoundDevice::Render(std::int16_t* out, DWORD frames) {
    const std::vector<DWORD>& channels = m_output->ChannelSpeakers();
    std::lock_guard<std::mutex> lock(m_lock);
    m_mix.assign(static_cast<size_t>(frames) * kSpeakerSlots, 0.0f);
    const DWORD inUse = SpeakersInUse(m_speakerConfig, m_speakers);
    bool playing = false;
    for (SoundBuffer* buffer : m_buffers)
        playing |= buffer->MixInto(m_mix.data(), frames, m_output->Rate(), inUse);
    // Each output channel takes the slot whose speaker bit it carries, and a channel matching no
    // slot stays silent. For example, a mix value of 1.2 gives 39320, which is clamped to 32767.
    for (DWORD i = 0; i < frames; ++i) {
        for (size_t c = 0; c < channels.size(); ++c) {
            float v = 0;
            for (int k = 0; k < kSpeakerSlots; ++k)
                if (channels[c] == (1u << k))
                    v = m_mix[i * kSpeakerSlots + k];
            long s = std::lround(v * 32767.0f);
            out[i * channels.size() + c] = static_cast<std::int16_t>(std::clamp(s, -32768L, 32767L));
        }
    }
    return playing;
}

// DevicesGone is checked first, so an output is not reopened while devices are held away.
bool SoundDevice::ReopenOutput() { return !DevicesGone() && m_output->Reopen(); }

void SoundDevice::OnDeviceLost() {
    std::lock_guard<std::mutex> lock(m_lock);
    for (SoundBuffer* buffer : m_buffers)
        buffer->Lose();
}

void SoundDevice::Advance(DWORD milliseconds) {
    // The 64-bit product avoids overflow. At 44100 Hz, 100 ms gives 4410 frames, while 1 ms gives
    // 44 because the fraction is dropped.
    DWORD frames = static_cast<DWORD>(static_cast<unsigned long long>(milliseconds) * m_output->Rate() / 1000);
    m_output->Advance(frames);
}

}  // namespace snd
