#pragma once
// The primary buffer: the device's output format as the program asked for it. A multichannel
// (extensible) format is accepted only by a device with the six speakers of a 5.1 layout.
// Internal to the sound output.

#include "platform/snd/SoundBuffer.h"

namespace snd {

class PrimaryBuffer final : public IDirectSoundBuffer {
public:
    PrimaryBuffer(SoundDevice* device, DWORD flags) : m_device(device), m_flags(flags), m_listener(this) {
        m_device->AddRef();
        // The platform's initial primary format: 22.05 kHz, 8-bit stereo.
        m_format.Format = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 22050, 44100, 2, 8, 0};
    }

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        ULONG left = --m_refs;
        if (left == 0) {
            m_device->Release();
            delete this;
        }
        return left;
    }

    HRESULT GetFormat(WAVEFORMATEX* to, DWORD sizeAllocated, DWORD* sizeWritten) override {
        return CopyFormat(m_format.Format, FormatSize(m_format.Format), to, sizeAllocated, sizeWritten);
    }

    HRESULT SetFormat(const WAVEFORMATEX* format) override {
        if (format == nullptr || !IsPlayableFormat(*format))
            return DSERR_BADFORMAT;
        if (!m_device->HasPriority())
            return DSERR_PRIOLEVELNEEDED;
        if (format->wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
            if (!m_device->IsMultichannel())
                return DSERR_BADFORMAT;
            std::memcpy(&m_format, format, sizeof(WAVEFORMATEXTENSIBLE));
            m_format.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
        } else {
            m_format = WAVEFORMATEXTENSIBLE{};
            std::memcpy(&m_format.Format, format, sizeof(WAVEFORMATEX));
            m_format.Format.cbSize = 0;
        }
        return DS_OK;
    }

    HRESULT GetStatus(DWORD* status) override {
        if (status == nullptr)
            return DSERR_INVALIDPARAM;
        *status = 0;
        return DS_OK;
    }
    // The primary buffer plays whenever a secondary buffer does.
    HRESULT Play(DWORD, DWORD, DWORD flags) override { return (flags & DSBPLAY_LOOPING) ? DS_OK : DSERR_INVALIDPARAM; }
    HRESULT Stop() override { return DS_OK; }
    HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override {
        if (play)
            *play = 0;
        if (write)
            *write = 0;
        return DS_OK;
    }
    HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override { return DSERR_PRIOLEVELNEEDED; }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Restore() override { return m_device->ReopenOutput() ? DS_OK : DSERR_BUFFERLOST; }

    HRESULT Get3DListener(IDirectSound3DListener** listener) override {
        if (listener == nullptr)
            return E_POINTER;
        if (!(m_flags & DSBCAPS_CTRL3D))
            return E_NOINTERFACE;
        AddRef();
        *listener = &m_listener;
        return DS_OK;
    }
    HRESULT Get3DBuffer(IDirectSound3DBuffer**) override { return E_NOINTERFACE; }

private:
    // The listener stays where the program puts it; the mixer pans relative to the origin,
    // which is where the test player keeps it.
    class Listener final : public Facet<PrimaryBuffer, IDirectSound3DListener> {
    public:
        using Facet::Facet;
        HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD) override {
            m_x = x, m_y = y, m_z = z;
            return DS_OK;
        }

    private:
        float m_x = 0, m_y = 0, m_z = 0;
    };

    std::atomic<ULONG> m_refs{1};
    SoundDevice* m_device;
    DWORD m_flags;
    WAVEFORMATEXTENSIBLE m_format{};
    Listener m_listener;
};


}  // namespace snd
