/*
 * Drives one DirectSound device for a speaker test. Init starts COM, lists the output devices,
 * opens the chosen one and sets up a primary buffer. LoadWave reads a wave file through
 * CWaveReader and builds one secondary buffer per speaker slot, each holding the whole sound. The
 * primary buffer's format picks the route: an extensible primary gets buffers tagged with one
 * channel mask each, any other gets mono 3D buffers placed around the listener. Play, stop and
 * status calls find a slot by exact channel mask, and ApplySpeakerConfig rebuilds device and
 * buffers from the reader kept in m_pWaveFile.
 */
#include "audio/CTestSoundPlayer.h"

#include <chrono>
#include <cstring>
#include <new>
#include <thread>

namespace {

// Each speaker's channel mask, by buffer slot.
constexpr DWORD kSlotMask[CTestSoundPlayer::SpeakerSlots] = {
    SPEAKER_FRONT_LEFT, SPEAKER_FRONT_RIGHT, SPEAKER_BACK_LEFT,
    SPEAKER_BACK_RIGHT, SPEAKER_FRONT_CENTER, SPEAKER_LOW_FREQUENCY};

// Where the 3D path puts each speaker's buffer around the listener.
struct Position {
    D3DVALUE x, y, z;
};
// Only four entries, with positive z in front: the 3D path builds at most four buffers, so the
// centre and sub slots stay empty there.
constexpr Position kSlotPosition[4] = {{-1, 0, 1}, {1, 0, 1}, {-1, 0, -1}, {1, 0, -1}};

// A lost buffer is normally back within a few attempts; a device that is gone for good must
// not hold the user interface forever, so the attempts stop after about a second.
constexpr int kRestoreAttempts = 100;

// Releases one reference and nulls the pointer, so a second call does nothing and later null
// checks see the interface as gone.
template <class T>
void ReleaseInterface(T*& p) {
    if (p != nullptr)
        p->Release();
    p = nullptr;
}

// Copies at most 127 characters and always terminates, so a 200-character description is cut to
// 127; a null source gives an empty string.
void CopyText(char (&to)[128], const char* from) {
    std::strncpy(to, from ? from : "", sizeof to - 1);
    to[sizeof to - 1] = '\0';
}

}  // namespace

CTestSoundPlayer::~CTestSoundPlayer() { Shutdown(); }

// context is the player handed to DirectSoundEnumerate. Each device is appended, a null GUID is
// stored as GUID_NULL, and returning TRUE keeps the enumeration going.
BOOL CTestSoundPlayer::EnumCallback(GUID* guid, const char* description, const char* module, void* context) {
    auto* player = static_cast<CTestSoundPlayer*>(context);
    DeviceEntry entry{};
    CopyText(entry.description, description);
    CopyText(entry.module, module);
    entry.guid = guid ? *guid : GUID_NULL;
    player->m_devices.push_back(entry);
    player->m_nDevices = static_cast<int>(player->m_devices.size());
    return TRUE;
}

HRESULT CTestSoundPlayer::Init(HWND window, const char* name) {
    if (!m_bComInit) {
        HRESULT hr = CoInitialize(nullptr);
        // S_FALSE means COM was already initialised on this thread; it still needs a matching
        // CoUninitialize, so it is recorded like S_OK.
        if (hr != S_OK && hr != S_FALSE)
            return hr;
        m_bComInit = TRUE;
    }
    // A second Init would otherwise leave the first device and its buffers behind.
    ReleaseDevice();

    m_hWnd = window;
    // The list is rebuilt on each Init, and the GUID is reset so that no name, or no match, leaves
    // the default device.
    m_devices.clear();
    m_nDevices = 0;
    m_guidDevice = GUID_NULL;
    DirectSoundEnumerate(&CTestSoundPlayer::EnumCallback, this);

    if (name != nullptr) {
        for (const DeviceEntry& entry : m_devices)
            if (std::strstr(entry.description, name) != nullptr)
                m_guidDevice = entry.guid;
    }

    HRESULT hr = CreateDevice();
    if (FAILED(hr))
        return hr;
    // m_nSpeakers is 6 after any Init that gets this far, so the channel-mask path builds six
    // buffers and the 3D path four.
    m_pDS->SetSpeakerConfig(DSSPEAKER_5POINT1);
    m_nSpeakers = 6;
    // Init returns CreateDevice's result; a primary buffer that could not be made shows as a null
    // GetPrimaryBuffer, and CreateSpeakerBuffers then fails.
    SetupPrimaryBuffer();
    return hr;
}

HRESULT CTestSoundPlayer::CreateDevice() {
    HRESULT hr = DirectSoundCreate(&m_guidDevice, &m_pDS, nullptr);
    if (FAILED(hr))
        return hr;
    // The priority level is what DirectSound requires before a primary buffer's format may be set.
    return m_pDS->SetCooperativeLevel(m_hWnd, DSSCL_PRIORITY);
}

HRESULT CTestSoundPlayer::SetupPrimaryBuffer() {
    ReleaseInterface(m_pPrimary);
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    desc.dwBufferBytes = 0;
    desc.lpwfxFormat = nullptr;
    desc.guid3DAlgorithm = GUID_NULL;
    HRESULT hr = m_pDS->CreateSoundBuffer(&desc, &m_pPrimary, nullptr);
    if (FAILED(hr))
        return hr;

    // Mono 16-bit at 44100 Hz: block 2 = 1 channel × 2 bytes, 88200 = 44100 × 2 bytes per second,
    // and cbSize 22 is the extensible block's 40 bytes less the 18-byte base.
    WAVEFORMATEXTENSIBLE wfx{};
    wfx.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    wfx.Format.nChannels = 1;
    wfx.Format.nSamplesPerSec = 44100;
    wfx.Format.nAvgBytesPerSec = 88200;
    wfx.Format.nBlockAlign = 2;
    wfx.Format.wBitsPerSample = 16;
    wfx.Format.cbSize = 22;
    wfx.Samples.wValidBitsPerSample = 16;
    wfx.dwChannelMask = SPEAKER_FRONT_LEFT;
    wfx.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
    if (SUCCEEDED(m_pPrimary->SetFormat(&wfx.Format)))
        return S_OK;

    ReleaseInterface(m_pPrimary);
    // The fallback primary is created with 3D control, which Get3DListener in the 3D path needs,
    // and is given plain PCM, which sends CreateSpeakerBuffers down that path.
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    hr = m_pDS->CreateSoundBuffer(&desc, &m_pPrimary, nullptr);
    if (FAILED(hr))
        return hr;
    WAVEFORMATEX current{};
    m_pPrimary->GetFormat(&current, sizeof current, nullptr);
    WAVEFORMATEX pcm{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    pcm.nChannels = 1;
    pcm.nSamplesPerSec = 44100;
    pcm.nAvgBytesPerSec = 88200;
    pcm.nBlockAlign = 2;
    pcm.wBitsPerSample = 16;
    pcm.cbSize = 0;
    hr = m_pPrimary->SetFormat(&pcm);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CTestSoundPlayer::CreateSpeakerBuffers() {
    ReleaseSpeakerBuffers();
    // Without a device or a test sound there is nothing to build the buffers from.
    if (m_pPrimary == nullptr || m_pWaveFile == nullptr || m_pWaveFile->GetFormat() == nullptr)
        return E_FAIL;
    WAVEFORMATEXTENSIBLE primary{};
    m_pPrimary->GetFormat(&primary.Format, sizeof primary, nullptr);
    const WAVEFORMATEX& file = *m_pWaveFile->GetFormat();
    const DWORD size = m_pWaveFile->GetSize();

    // The format the device actually kept, not the one requested, picks the path.
    if (primary.Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        WAVEFORMATEXTENSIBLE wfx{};
        wfx.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
        wfx.Format.nChannels = file.nChannels;
        wfx.Format.nSamplesPerSec = file.nSamplesPerSec;
        wfx.Format.wBitsPerSample = file.wBitsPerSample;
        // A 16-bit stereo file gives block 4 and, at 44100 Hz, 176400 bytes per second.
        wfx.Format.nBlockAlign = static_cast<WORD>((file.wBitsPerSample / 8) * file.nChannels);
        wfx.Format.nAvgBytesPerSec = wfx.Format.nBlockAlign * file.nSamplesPerSec;
        // The count of bytes behind the 18-byte part, which is what cbSize means.
        wfx.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
        wfx.Samples.wValidBitsPerSample = file.wBitsPerSample;
        wfx.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;

        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        // Sticky focus keeps the buffers audible while another application has the focus.
        desc.dwFlags = DSBCAPS_LOCSOFTWARE | DSBCAPS_STICKYFOCUS;
        desc.dwBufferBytes = size;
        desc.lpwfxFormat = &wfx.Format;
        // The order matches the enum, so order[i] equals i. Six or more speakers fill all six
        // slots, four or five fill FrontLeft to BackRight, and fewer fill the two front slots.
        const Speaker order[] = {FrontLeft, FrontRight, BackLeft, BackRight, Centre, Sub};
        const int count = m_nSpeakers > 5 ? 6 : m_nSpeakers > 3 ? 4 : 2;
        for (int i = 0; i < count; ++i) {
            // The same description is reused for each buffer; only the channel mask changes.
            wfx.dwChannelMask = kSlotMask[order[i]];
            HRESULT hr = m_pDS->CreateSoundBuffer(&desc, &m_apBuffer[order[i]], nullptr);
            if (FAILED(hr))
                return hr;
        }
    } else {
        // The reader's own block stays as the file says; the mono description is a copy.
        WAVEFORMATEX mono = file;
        mono.wFormatTag = WAVE_FORMAT_PCM;
        mono.nChannels = 1;
        // A 16-bit file gives block 2 and, at 44100 Hz, 88200 bytes per second.
        mono.nBlockAlign = static_cast<WORD>(file.wBitsPerSample / 8);
        mono.nAvgBytesPerSec = file.nSamplesPerSec * (file.wBitsPerSample / 8);
        mono.cbSize = 0;

        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        // CTRL3D is what allows Get3DBuffer below; each buffer is muted beyond its maximum
        // distance.
        desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRL3D | DSBCAPS_STICKYFOCUS | DSBCAPS_MUTE3DATMAXDISTANCE;
        desc.dwBufferBytes = size;
        desc.lpwfxFormat = &mono;
        desc.guid3DAlgorithm = GUID_NULL;

        IDirectSound3DListener* listener = nullptr;
        HRESULT hr = m_pPrimary->Get3DListener(&listener);
        if (FAILED(hr))
            return hr;
        listener->SetPosition(0, 0, 0, DS3D_IMMEDIATE);
        listener->Release();

        // Slots are filled in index order, so index i is both the buffer slot and its
        // kSlotPosition entry.
        const int count = m_nSpeakers > 3 ? 4 : 2;
        for (int i = 0; i < count; ++i) {
            hr = m_pDS->CreateSoundBuffer(&desc, &m_apBuffer[i], nullptr);
            if (FAILED(hr))
                return hr;
            IDirectSound3DBuffer* buffer3d = nullptr;
            hr = m_apBuffer[i]->Get3DBuffer(&buffer3d);
            if (FAILED(hr))
                return hr;
            const Position& p = kSlotPosition[i];
            buffer3d->SetPosition(p.x, p.y, p.z, DS3D_IMMEDIATE);
            buffer3d->SetMode(DS3DMODE_NORMAL, DS3D_IMMEDIATE);
            buffer3d->SetMaxDistance(1.0f, DS3D_IMMEDIATE);
            buffer3d->SetMinDistance(1.0f, DS3D_IMMEDIATE);
            buffer3d->Release();
        }
    }
    // Reached only when every buffer was made; an early return leaves the previous size in place.
    m_dwBufferBytes = size;
    return S_OK;
}

// Reads the whole sound from the reader, then Reset rewinds it to the start of the data chunk, so
// each buffer filled in turn gets the same bytes from the beginning. A lock failure is returned
// first; a read failure still leaves the zeroed remainder in the buffer and gives E_FAIL.
HRESULT CTestSoundPlayer::FillBuffer(IDirectSoundBuffer* buffer) {
    // A test sound that could not be replaced leaves its buffers behind without a reader; once
    // lost, they have nothing to be refilled from.
    if (m_pWaveFile == nullptr)
        return E_FAIL;
    const DWORD size = m_pWaveFile->GetSize();
    // Zeroed, so a short file never puts stray memory on the speakers.
    BYTE* data = new (std::nothrow) BYTE[size]();
    if (data == nullptr)
        return E_OUTOFMEMORY;
    UINT read = 0;
    HRESULT readResult = m_pWaveFile->Read(size, data, &read);
    m_pWaveFile->Reset();
    void* block1 = nullptr;
    void* block2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    HRESULT hr = buffer->Lock(0, size, &block1, &bytes1, &block2, &bytes2, 0);
    if (SUCCEEDED(hr)) {
        std::memcpy(block1, data, bytes1 < size ? bytes1 : size);
        buffer->Unlock(block1, bytes1, block2, bytes2);
    }
    delete[] data;
    if (FAILED(hr))
        return hr;
    return FAILED(readResult) ? E_FAIL : S_OK;
}

HRESULT CTestSoundPlayer::LoadWave(const char* fileName) {
    // The old reader goes before any new file is tried, so a failed load leaves no test sound at
    // all.
    delete m_pWaveFile;
    m_pWaveFile = new CWaveReader;
    if (FAILED(m_pWaveFile->Open(fileName))) {
        // Keep no reader without a file: a later rebuild would have no format to use.
        delete m_pWaveFile;
        m_pWaveFile = nullptr;
        return E_FAIL;
    }
    HRESULT result = S_OK;
    // A failed build still fills the buffers that were made and reports E_FAIL overall; empty
    // slots are skipped.
    if (FAILED(CreateSpeakerBuffers()))
        result = E_FAIL;
    for (IDirectSoundBuffer* buffer : m_apBuffer)
        if (buffer != nullptr && FAILED(FillBuffer(buffer)))
            result = E_FAIL;
    return result;
}

IDirectSoundBuffer* CTestSoundPlayer::SelectBuffer(DWORD mask) const {
    if (m_pDS == nullptr || m_pPrimary == nullptr)
        return nullptr;
    // Only an exact match selects a slot, so a combined mask such as front left plus front right
    // selects none; an empty slot also gives null.
    for (int i = 0; i < SpeakerSlots; ++i)
        if (mask == kSlotMask[i])
            return m_apBuffer[i];
    return nullptr;
}

HRESULT CTestSoundPlayer::RestoreBuffer(IDirectSoundBuffer* buffer) {
    DWORD status = 0;
    HRESULT hr = buffer->GetStatus(&status);
    if (FAILED(hr))
        return hr;
    // Only a lost buffer is restored; otherwise its contents are still in place.
    if (!(status & DSBSTATUS_BUFFERLOST))
        return S_OK;
    // Restore is tried up to 100 times, 10 ms apart; any result other than DSERR_BUFFERLOST ends
    // the loop at once.
    for (int attempt = 0;; ++attempt) {
        hr = buffer->Restore();
        if (hr != DSERR_BUFFERLOST)
            break;
        if (attempt + 1 >= kRestoreAttempts)
            return hr;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (FAILED(hr))
        return hr;
    // A restored buffer gets its memory back but not its contents, so the sound is written again.
    return FillBuffer(buffer);
}

HRESULT CTestSoundPlayer::PlayChannel(DWORD speakerMask, BOOL loop) {
    IDirectSoundBuffer* buffer = SelectBuffer(speakerMask);
    if (buffer == nullptr)
        return E_FAIL;
    HRESULT hr = RestoreBuffer(buffer);
    if (FAILED(hr))
        return hr;
    // Playback starts from the buffer's current position, so a stop without rewind resumes where
    // it left off.
    return buffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
}

void CTestSoundPlayer::StopChannel(DWORD speakerMask, BOOL rewind) {
    IDirectSoundBuffer* buffer = SelectBuffer(speakerMask);
    if (buffer == nullptr)
        return;
    buffer->Stop();
    if (rewind)
        buffer->SetCurrentPosition(0);
}

HRESULT CTestSoundPlayer::IsChannelPlaying(DWORD speakerMask) {
    IDirectSoundBuffer* buffer = SelectBuffer(speakerMask);
    if (buffer == nullptr)
        return E_FAIL;
    DWORD status = 0;
    if (FAILED(buffer->GetStatus(&status)))
        return E_FAIL;
    // Both 1 and 0 count as success, so callers compare with 1 rather than test SUCCEEDED.
    return (status & DSBSTATUS_PLAYING) ? 1 : 0;
}

HRESULT CTestSoundPlayer::ApplySpeakerConfig(DWORD config) {
    if (m_pDS == nullptr)
        return E_FAIL;
    const DWORD stopOrder[] = {SPEAKER_FRONT_LEFT, SPEAKER_FRONT_RIGHT, SPEAKER_BACK_LEFT,
                               SPEAKER_BACK_RIGHT, SPEAKER_LOW_FREQUENCY, SPEAKER_FRONT_CENTER};
    // Only a result of exactly 1 stops a channel; E_FAIL for an empty slot is passed over.
    for (DWORD mask : stopOrder)
        if (IsChannelPlaying(mask) == 1)
            StopChannel(mask, TRUE);

    // The configuration goes to the old device before it is released; the new one is opened for
    // the same stored GUID and window.
    HRESULT hr = m_pDS->SetSpeakerConfig(config);
    if (FAILED(hr))
        return hr;

    ReleaseDevice();
    hr = CreateDevice();
    if (FAILED(hr))
        return hr;
    hr = SetupPrimaryBuffer();
    if (FAILED(hr))
        return hr;
    // Buffer counts follow m_nSpeakers, which this method leaves unchanged; refill results are not
    // checked, and the build's result is returned.
    hr = CreateSpeakerBuffers();
    for (IDirectSoundBuffer* buffer : m_apBuffer)
        if (buffer != nullptr)
            FillBuffer(buffer);
    return hr;
}

void CTestSoundPlayer::ReleaseSpeakerBuffers() {
    for (IDirectSoundBuffer*& buffer : m_apBuffer)
        ReleaseInterface(buffer);
}

// Secondary buffers, then the primary, then the device that made them.
void CTestSoundPlayer::ReleaseDevice() {
    ReleaseSpeakerBuffers();
    ReleaseInterface(m_pPrimary);
    ReleaseInterface(m_pDS);
}

// Resets all state so Init may run again; COM is uninitialised only if Init started it. A second
// call, such as the destructor's after an explicit Shutdown, finds everything cleared and does not
// uninitialise COM again.
HRESULT CTestSoundPlayer::Shutdown() {
    delete m_pWaveFile;
    m_pWaveFile = nullptr;
    ReleaseDevice();
    m_devices.clear();
    m_nDevices = 0;
    if (m_bComInit)
        CoUninitialize();
    m_bComInit = FALSE;
    m_hWnd = nullptr;
    m_guidDevice = GUID_NULL;
    m_dwBufferBytes = 0;
    m_nSpeakers = 0;
    return S_OK;
}
