#pragma once
// Plays the speaker test sound on one loudspeaker at a time: one sound buffer per speaker of
// a 5.1 layout, each holding the whole test sound and routed to exactly that speaker (by
// channel mask where the device mixes multichannel buffers, else by 3D position).

#include <vector>

#include "audio/CWaveReader.h"
#include "platform/snd/DirectSound.h"

class CTestSoundPlayer {
public:
    // Buffer slots, in the order the player keeps them.
    enum Speaker { FrontLeft, FrontRight, BackLeft, BackRight, Centre, Sub, SpeakerSlots };

    struct DeviceEntry {
        char description[128];
        char module[128];
        GUID guid;  // all zero for the default device
    };

    CTestSoundPlayer() = default;
    ~CTestSoundPlayer();
    CTestSoundPlayer(const CTestSoundPlayer&) = delete;
    CTestSoundPlayer& operator=(const CTestSoundPlayer&) = delete;

    // Opens the output device whose description contains name (the last match wins; no name
    // or no match: the default device) and sets up its primary buffer.
    HRESULT Init(HWND window, const char* name);
    // Reads the test sound and puts it into one buffer per speaker.
    HRESULT LoadWave(const char* fileName);
    // Sets the speaker configuration and builds the device side again.
    HRESULT ApplySpeakerConfig(DWORD config);
    HRESULT PlayChannel(DWORD speakerMask, BOOL loop);
    void StopChannel(DWORD speakerMask, BOOL rewind);
    // 1 while the speaker's buffer plays, 0 when not, E_FAIL when the mask selects no buffer.
    HRESULT IsChannelPlaying(DWORD speakerMask);
    HRESULT Shutdown();

    // What the player holds, for the pages and for tests.
    IDirectSoundBuffer* GetBuffer(Speaker speaker) const { return m_apBuffer[speaker]; }
    IDirectSoundBuffer* GetPrimaryBuffer() const { return m_pPrimary; }
    const GUID& GetDeviceGuid() const { return m_guidDevice; }
    int GetDeviceCount() const { return m_nDevices; }
    const DeviceEntry& GetDevice(int index) const { return m_devices[index]; }
    DWORD GetBufferBytes() const { return m_dwBufferBytes; }

private:
    static BOOL EnumCallback(GUID* guid, const char* description, const char* module, void* context);
    IDirectSoundBuffer* SelectBuffer(DWORD speakerMask) const;
    // Opens the device of the stored GUID at the priority level for the stored window.
    HRESULT CreateDevice();
    HRESULT SetupPrimaryBuffer();
    HRESULT CreateSpeakerBuffers();
    HRESULT FillBuffer(IDirectSoundBuffer* buffer);
    HRESULT RestoreBuffer(IDirectSoundBuffer* buffer);
    void ReleaseSpeakerBuffers();
    void ReleaseDevice();

    IDirectSound* m_pDS = nullptr;
    IDirectSoundBuffer* m_pPrimary = nullptr;
    IDirectSoundBuffer* m_apBuffer[SpeakerSlots] = {};
    CWaveReader* m_pWaveFile = nullptr;
    HWND m_hWnd = nullptr;
    GUID m_guidDevice{};
    DWORD m_dwBufferBytes = 0;
    std::vector<DeviceEntry> m_devices;
    int m_nDevices = 0;
    BOOL m_bComInit = FALSE;
    int m_nSpeakers = 0;
};
