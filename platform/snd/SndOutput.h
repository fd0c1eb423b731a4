#pragma once
// The back ends behind the sound devices: where mixed frames go (an ALSA PCM played by a
// writer thread in real time, or a WAV file rendered on request) and which devices exist.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ComTypes.h"

namespace snd {

constexpr DWORD kOutputRate = 44100;

// One device as enumeration reports it.
struct DeviceInfo {
    GUID guid;  // GUID_NULL for the default device
    std::string description;
    std::string module;
    std::string target;  // what the back end opens: the PCM name, or the WAV model
};

// The side that produces frames: the device's mixer.
class Renderer {
public:
    // Mixes `frames` frames of 16-bit samples into out (interleaved, channel order of the
    // output's speaker list). Returns false when nothing was playing.
    virtual bool Render(std::int16_t* out, DWORD frames) = 0;
    // Called by an output that lost its device: every buffer is lost until restored.
    virtual void OnDeviceLost() = 0;

protected:
    ~Renderer() = default;
};

class Output {
public:
    virtual ~Output() = default;
    // Frames per second the output plays.
    virtual DWORD Rate() const = 0;
    // The speaker bit carried by each channel, in channel order.
    virtual const std::vector<DWORD>& ChannelSpeakers() const = 0;
    // Starts pulling frames from renderer (real-time outputs).
    virtual void Attach(Renderer* renderer) = 0;
    // Stops pulling frames: once it returns, the renderer is not called again. The renderer
    // calls this before it goes away, while the output is still whole.
    virtual void Detach() = 0;
    // Something started playing: a sleeping writer should start writing.
    virtual void Wake() = 0;
    // Plays `frames` frames now if the output renders on request; real-time outputs ignore it.
    virtual void Advance(DWORD frames) = 0;
    // Whether the output plays in real time by itself.
    virtual bool IsRealTime() const = 0;
    // Tries to get a lost device back; true when it plays again.
    virtual bool Reopen() = 0;
};

// The devices of the output chosen by QM_AUDIO, the default device first.
std::vector<DeviceInfo> ListDevices();
// Opens the device with that GUID; null when there is none or it cannot be opened.
std::unique_ptr<Output> OpenDevice(const GUID& guid);

// A stable GUID for a device name, so that a device keeps its GUID between enumerations.
GUID GuidFromName(const std::string& name);

// Back ends.
std::vector<DeviceInfo> ListAlsaDevices();
std::unique_ptr<Output> OpenAlsaDevice(const std::string& pcmName);
std::vector<DeviceInfo> ListWavDevices(const std::string& path);
std::unique_ptr<Output> OpenWavDevice(const std::string& path, int channels);

}  // namespace snd
