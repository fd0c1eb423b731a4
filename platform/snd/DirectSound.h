#pragma once
// The sound output of the platform, shaped after its sound-buffer interface: a device object
// found by enumeration, a primary buffer whose format tells whether the device mixes
// multichannel buffers (format tag WAVE_FORMAT_EXTENSIBLE accepted) or only positioned 3D
// buffers, and secondary buffers that hold whole sounds and play them once or looping.
//
// Outputs (QM_AUDIO): "alsa" (the default when a device opens), "null" (no device at all), and
// "wav:FILE", a device that records what it would have played into FILE. The WAV device lists
// three devices besides the primary one ("... 5.1", "... quad", "... stereo") so that the 3D
// path and the choice of a device by description can be exercised without a sound card; it
// renders only when told to (SndAdvance), never in the background.
//
// Objects are reference-counted as on the platform: Release drops one reference.
// Constants written from the public documentation.

#include <cstddef>

#include "platform/core/ComTypes.h"
#include "platform/snd/WaveFormat.h"

// Result codes.
constexpr HRESULT DS_OK = S_OK;
constexpr HRESULT DSERR_ALLOCATED = MakeHResult(0x8878000A);
constexpr HRESULT DSERR_INVALIDCALL = MakeHResult(0x88780032);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = MakeHResult(0x88780046);
constexpr HRESULT DSERR_BADFORMAT = MakeHResult(0x88780064);
constexpr HRESULT DSERR_NODRIVER = MakeHResult(0x88780078);
constexpr HRESULT DSERR_BUFFERLOST = MakeHResult(0x88780096);
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;

// Buffer capabilities.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_LOCHARDWARE = 0x00000004;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr DWORD DSBCAPS_CTRL3D = 0x00000010;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_STICKYFOCUS = 0x00004000;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;
constexpr DWORD DSBCAPS_MUTE3DATMAXDISTANCE = 0x00020000;

constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;

constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;

constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

// Speaker configurations.
constexpr DWORD DSSPEAKER_HEADPHONE = 1;
constexpr DWORD DSSPEAKER_MONO = 2;
constexpr DWORD DSSPEAKER_QUAD = 3;
constexpr DWORD DSSPEAKER_STEREO = 4;
constexpr DWORD DSSPEAKER_SURROUND = 5;
constexpr DWORD DSSPEAKER_5POINT1 = 6;
constexpr DWORD DSSPEAKER_7POINT1 = 7;

constexpr DWORD DS3DMODE_NORMAL = 0;
constexpr DWORD DS3DMODE_HEADRELATIVE = 1;
constexpr DWORD DS3DMODE_DISABLE = 2;
constexpr DWORD DS3D_IMMEDIATE = 0;
constexpr DWORD DS3D_DEFERRED = 1;

using D3DVALUE = float;

struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    WAVEFORMATEX* lpwfxFormat;
    GUID guid3DAlgorithm;
};

// The listener of 3D buffers; reached from a primary buffer created with DSBCAPS_CTRL3D.
class IDirectSound3DListener {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;

protected:
    virtual ~IDirectSound3DListener() = default;
};

// The position and distances of a secondary buffer created with DSBCAPS_CTRL3D.
class IDirectSound3DBuffer {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT SetMode(DWORD mode, DWORD apply) = 0;
    virtual HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) = 0;
    virtual HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) = 0;

protected:
    virtual ~IDirectSound3DBuffer() = default;
};

class IDirectSoundBuffer {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // Copies the format into the caller's block of sizeAllocated bytes; *sizeWritten gets the
    // bytes copied. A primary buffer reports the format last set.
    virtual HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) = 0;
    // Primary buffers only; needs the priority cooperative level.
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;
    virtual HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    virtual HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) = 0;
    // Gives write access to bytes [offset, offset + bytes) of a secondary buffer; the second
    // block is the part that wraps around to the start. Unlock commits what was written.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** block1, DWORD* bytes1, void** block2, DWORD* bytes2,
                         DWORD flags) = 0;
    virtual HRESULT Unlock(void* block1, DWORD bytes1, void* block2, DWORD bytes2) = 0;
    // Gets the memory of a lost buffer back; its contents must be written again.
    virtual HRESULT Restore() = 0;
    // The listener (primary buffer with DSBCAPS_CTRL3D) or the 3D buffer (secondary buffer
    // with DSBCAPS_CTRL3D), with a reference added; E_NOINTERFACE otherwise.
    virtual HRESULT Get3DListener(IDirectSound3DListener** listener) = 0;
    virtual HRESULT Get3DBuffer(IDirectSound3DBuffer** buffer) = 0;

protected:
    virtual ~IDirectSoundBuffer() = default;
};

class IDirectSound {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) = 0;
    virtual HRESULT GetSpeakerConfig(DWORD* config) = 0;
    virtual HRESULT SetSpeakerConfig(DWORD config) = 0;

protected:
    virtual ~IDirectSound() = default;
};

// Called once per output device: its GUID (null for the primary, default device), its
// description and its module name; returns TRUE to go on.
using LPDSENUMCALLBACKA = BOOL (*)(GUID* guid, const char* description, const char* module, void* context);

// Lists the output devices of the selected output, the default device first.
HRESULT DirectSoundEnumerate(LPDSENUMCALLBACKA callback, void* context);
// Opens a device by GUID (null or GUID_NULL: the default device). DSERR_NODRIVER without one.
HRESULT DirectSoundCreate(const GUID* device, IDirectSound** object, void* outer);

// The component-model start-up the sound output needs on the calling thread: S_OK the first
// time, S_FALSE when already done; each successful call is paired with CoUninitialize.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();

// Lets the open devices play for the given time: the WAV device renders that many frames into
// its file at once; a real device waits that long while its writer thread plays.
void SndAdvance(DWORD milliseconds);
// Fault injection for tests: every buffer of every open device is lost, as when another
// program takes the device.
void SndLoseAllBuffers();
// Fault injection for tests: while set, lost buffers cannot be restored (Restore answers
// DSERR_BUFFERLOST), as when the device has been unplugged.
void SndSetDevicesGone(BOOL gone);
