#pragma once
// A secondary buffer: the whole sound, a play position in frames, and the gains that route it
// to the speakers (by channel mask, or by 3D position for buffers made with DSBCAPS_CTRL3D).
// Internal to the sound output; every member is used under the device's lock.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/snd/SoundDevice.h"

namespace snd {

// One 3D interface of a buffer object, sharing the object's reference count.
template <class Owner, class Interface>
class Facet : public Interface {
public:
    explicit Facet(Owner* owner) : m_owner(owner) {}
    ULONG AddRef() override { return m_owner->AddRef(); }
    ULONG Release() override { return m_owner->Release(); }

protected:
    Owner* m_owner;
};

// Copies a buffer's format into the caller's block, as GetFormat does.
inline HRESULT CopyFormat(const WAVEFORMATEX& format, size_t formatSize, WAVEFORMATEX* to, DWORD sizeAllocated,
                          DWORD* sizeWritten) {
    if (to == nullptr && sizeWritten == nullptr)
        return DSERR_INVALIDPARAM;
    if (to == nullptr) {
        *sizeWritten = static_cast<DWORD>(formatSize);
        return DS_OK;
    }
    size_t n = std::min<size_t>(formatSize, sizeAllocated);
    std::memcpy(to, &format, n);
    if (sizeWritten)
        *sizeWritten = static_cast<DWORD>(n);
    return DS_OK;
}

// The bytes of a format block that matter: the extensible block whole, otherwise the
// 18-byte part (a PCM block's cbSize is not looked at).
inline size_t FormatSize(const WAVEFORMATEX& format) {
    return format.wFormatTag == WAVE_FORMAT_EXTENSIBLE ? sizeof(WAVEFORMATEXTENSIBLE) : sizeof(WAVEFORMATEX);
}

class SoundBuffer final : public IDirectSoundBuffer {
public:
    SoundBuffer(SoundDevice* device, const DSBUFFERDESC& desc, const WAVEFORMATEXTENSIBLE& format)
        : m_device(device), m_flags(desc.dwFlags), m_format(format), m_data(desc.dwBufferBytes, Silence()),
          m_3d(this) {
        m_device->AddRef();
        m_frames = m_data.size() / m_format.Format.nBlockAlign;
        DWORD mask = m_format.Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE ? m_format.dwChannelMask : 0;
        if (mask == 0)
            mask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
        m_mask = mask;
    }

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        ULONG left = --m_refs;
        if (left == 0) {
            m_device->Detach(this);
            m_device->Release();
            delete this;
        }
        return left;
    }

    HRESULT GetFormat(WAVEFORMATEX* to, DWORD sizeAllocated, DWORD* sizeWritten) override {
        return CopyFormat(m_format.Format, FormatSize(m_format.Format), to, sizeAllocated, sizeWritten);
    }
    HRESULT SetFormat(const WAVEFORMATEX*) override { return DSERR_INVALIDCALL; }

    HRESULT GetStatus(DWORD* status) override {
        if (status == nullptr)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(m_device->Lock());
        *status = (m_playing ? DSBSTATUS_PLAYING : 0) | (m_playing && m_looping ? DSBSTATUS_LOOPING : 0) |
                  (m_lost ? DSBSTATUS_BUFFERLOST : 0);
        return DS_OK;
    }

    HRESULT Play(DWORD, DWORD, DWORD flags) override {
        {
            std::lock_guard<std::mutex> lock(m_device->Lock());
            if (m_lost)
                return DSERR_BUFFERLOST;
            m_playing = true;
            m_looping = (flags & DSBPLAY_LOOPING) != 0;
        }
        m_device->Woken();
        return DS_OK;
    }

    HRESULT Stop() override {
        std::lock_guard<std::mutex> lock(m_device->Lock());
        m_playing = false;
        return DS_OK;
    }

    HRESULT SetCurrentPosition(DWORD position) override {
        std::lock_guard<std::mutex> lock(m_device->Lock());
        if (position >= m_data.size())
            return DSERR_INVALIDPARAM;
        m_position = static_cast<double>(position / m_format.Format.nBlockAlign);
        return DS_OK;
    }

    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override {
        std::lock_guard<std::mutex> lock(m_device->Lock());
        DWORD bytes = static_cast<DWORD>(m_position) * m_format.Format.nBlockAlign;
        if (play)
            *play = bytes;
        if (write)
            *write = bytes;
        return DS_OK;
    }

    // The caller writes into a copy; Unlock commits it, so the mixer never reads a half-written
    // sound while its writer thread plays.
    HRESULT Lock(DWORD offset, DWORD bytes, void** block1, DWORD* bytes1, void** block2, DWORD* bytes2,
                 DWORD flags) override {
        if (block1 == nullptr || bytes1 == nullptr)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(m_device->Lock());
        if (m_lost)
            return DSERR_BUFFERLOST;
        if (m_locked)
            return DSERR_INVALIDCALL;
        if (flags & DSBLOCK_ENTIREBUFFER) {
            offset = 0;
            bytes = static_cast<DWORD>(m_data.size());
        }
        if (offset >= m_data.size() || bytes == 0 || bytes > m_data.size())
            return DSERR_INVALIDPARAM;
        m_staging = m_data;
        m_locked = true;
        m_lockOffset = offset;
        DWORD first = std::min<DWORD>(bytes, static_cast<DWORD>(m_data.size()) - offset);
        *block1 = m_staging.data() + offset;
        *bytes1 = first;
        if (block2)
            *block2 = bytes > first ? m_staging.data() : nullptr;
        if (bytes2)
            *bytes2 = bytes - first;
        return DS_OK;
    }

    HRESULT Unlock(void* block1, DWORD, void*, DWORD) override {
        std::lock_guard<std::mutex> lock(m_device->Lock());
        if (!m_locked || block1 != m_staging.data() + m_lockOffset)
            return DSERR_INVALIDPARAM;
        if (!m_lost)
            m_data.swap(m_staging);
        m_staging.clear();
        m_locked = false;
        return DS_OK;
    }

    HRESULT Restore() override {
        if (!m_device->ReopenOutput())
            return DSERR_BUFFERLOST;
        std::lock_guard<std::mutex> lock(m_device->Lock());
        m_lost = false;
        return DS_OK;
    }

    HRESULT Get3DListener(IDirectSound3DListener**) override { return E_NOINTERFACE; }
    HRESULT Get3DBuffer(IDirectSound3DBuffer** buffer) override {
        if (buffer == nullptr)
            return E_POINTER;
        if (!(m_flags & DSBCAPS_CTRL3D))
            return E_NOINTERFACE;
        AddRef();
        *buffer = &m_3d;
        return DS_OK;
    }

    // Called with the device lock held.
    // A lost buffer keeps nothing of its sound, its play position included.
    void Lose() {
        m_playing = false;
        m_position = 0;
        m_lost = true;
        std::fill(m_data.begin(), m_data.end(), Silence());
    }

    // Adds this buffer's sound, if it plays, to mix (kSpeakerSlots floats per frame); true
    // when it played.
    bool MixInto(float* mix, DWORD frames, DWORD outputRate, DWORD speakersInUse) {
        if (!m_playing || m_frames == 0)
            return false;
        SpeakerGains gains = (m_flags & DSBCAPS_CTRL3D) ? m_3d.Gains(speakersInUse) : RouteMask(m_mask, speakersInUse);
        const double step = static_cast<double>(m_format.Format.nSamplesPerSec) / outputRate;
        const WAVEFORMATEX& f = m_format.Format;
        for (DWORD i = 0; i < frames; ++i) {
            size_t index = static_cast<size_t>(m_position);
            double frac = m_position - static_cast<double>(index);
            float s = MonoSample(m_data.data(), f, index);
            if (frac > 0) {
                size_t next = index + 1;
                float t = next < m_frames ? MonoSample(m_data.data(), f, next)
                                          : (m_looping ? MonoSample(m_data.data(), f, 0) : 0.0f);
                s += static_cast<float>(frac) * (t - s);
            }
            for (int k = 0; k < kSpeakerSlots; ++k)
                mix[i * kSpeakerSlots + k] += s * gains[k];
            m_position += step;
            if (m_position >= static_cast<double>(m_frames)) {
                if (m_looping) {
                    m_position -= static_cast<double>(m_frames);
                } else {
                    // A buffer that played to its end stops and is ready to play again from the start.
                    m_playing = false;
                    m_position = 0;
                    return true;
                }
            }
        }
        return true;
    }

private:
    class Buffer3D final : public Facet<SoundBuffer, IDirectSound3DBuffer> {
    public:
        using Facet::Facet;
        HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD) override {
            std::lock_guard<std::mutex> lock(m_owner->m_device->Lock());
            m_x = x, m_y = y, m_z = z;
            return DS_OK;
        }
        HRESULT SetMode(DWORD mode, DWORD) override {
            if (mode > DS3DMODE_DISABLE)
                return DSERR_INVALIDPARAM;
            std::lock_guard<std::mutex> lock(m_owner->m_device->Lock());
            m_mode = mode;
            return DS_OK;
        }
        HRESULT SetMaxDistance(D3DVALUE d, DWORD) override {
            if (!(d > 0))
                return DSERR_INVALIDPARAM;
            std::lock_guard<std::mutex> lock(m_owner->m_device->Lock());
            m_max = d;
            return DS_OK;
        }
        HRESULT SetMinDistance(D3DVALUE d, DWORD) override {
            if (!(d > 0))
                return DSERR_INVALIDPARAM;
            std::lock_guard<std::mutex> lock(m_owner->m_device->Lock());
            m_min = d;
            return DS_OK;
        }
        // With the device lock held. The listener stays at the origin facing ahead, so
        // listener-relative and normal positions coincide; a disabled buffer sounds at the listener.
        SpeakerGains Gains(DWORD inUse) const {
            if (m_mode == DS3DMODE_DISABLE)
                return PanGains(0, 0, 0, m_min, m_max, inUse);
            return PanGains(m_x, m_y, m_z, m_min, m_max, inUse);
        }

    private:
        float m_x = 0, m_y = 0, m_z = 0;
        float m_min = 1.0f, m_max = 1.0e9f;
        DWORD m_mode = DS3DMODE_NORMAL;
    };

    BYTE Silence() const { return m_format.Format.wBitsPerSample == 8 ? 0x80 : 0; }

    std::atomic<ULONG> m_refs{1};
    SoundDevice* m_device;
    DWORD m_flags;
    WAVEFORMATEXTENSIBLE m_format;
    std::vector<BYTE> m_data;
    std::vector<BYTE> m_staging;
    size_t m_frames = 0;
    DWORD m_mask = 0;
    double m_position = 0;
    bool m_playing = false;
    bool m_looping = false;
    bool m_lost = false;
    bool m_locked = false;
    DWORD m_lockOffset = 0;
    Buffer3D m_3d;
};

}  // namespace snd
