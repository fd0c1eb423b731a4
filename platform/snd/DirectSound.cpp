// Device enumeration and creation for the output QM_AUDIO selects, the start-up call of the
// component model, and the process-wide hooks SndAdvance and SndLoseAllBuffers.

#include "platform/snd/DirectSound.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/snd/SoundDevice.h"

namespace snd {

namespace {

enum class Backend { Alsa, Null, Wav };

struct Selection {
    Backend backend;
    std::string path;
};

// Unset, empty or "alsa" selects ALSA, and "wav:" with a path selects WAV. Anything else,
// including a bare "wav:", is reported once per process and falls back to no device. The variable
// is read on every call.
Selection SelectedOutput() {
    const char* value = std::getenv("QM_AUDIO");
    if (value == nullptr || *value == '\0' || std::strcmp(value, "alsa") == 0)
        return {Backend::Alsa, {}};
    if (std::strcmp(value, "null") == 0)
        return {Backend::Null, {}};
    if (std::strncmp(value, "wav:", 4) == 0 && value[4] != '\0')
        return {Backend::Wav, value + 4};
    static std::once_flag reported;
    std::call_once(reported, [value] {
        std::fprintf(stderr, "QM_AUDIO: unknown output '%s' (alsa, null or wav:FILE); no sound device\n", value);
    });
    return {Backend::Null, {}};
}

// Guards the device list; SndAdvance and SndLoseAllBuffers call into devices while holding it, so
// code reached from those calls must not take it again.
std::mutex g_devicesLock;
std::atomic<bool> g_devicesGone{false};
std::vector<SoundDevice*>& Devices() {
    // A function-local static, so the list exists before any device registers.
    static std::vector<SoundDevice*> devices;
    return devices;
}

}  // namespace

// The same name always gives the same GUID, which is how OpenDevice finds a device that
// ListDevices reported.
GUID GuidFromName(const std::string& name) {
    // Two FNV-1a hashes with different starting values fill the 16 bytes.
    auto hash = [&name](std::uint64_t h) {
        for (unsigned char c : name) {
            h ^= c;
            h *= 0x100000001B3ULL;
        }
        return h;
    };
    std::uint64_t a = hash(0xCBF29CE484222325ULL), b = hash(0x84222325CBF29CE4ULL);
    GUID guid{};
    std::memcpy(&guid, &a, 8);
    std::memcpy(reinterpret_cast<BYTE*>(&guid) + 8, &b, 8);
    // GUID_NULL is reserved for the default device, so a hash that lands on it is moved off by
    // setting Data1 to 1.
    if (guid == GUID_NULL)
        guid.Data1 = 1;
    return guid;
}

std::vector<DeviceInfo> ListDevices() {
    Selection s = SelectedOutput();
    switch (s.backend) {
        case Backend::Alsa: return ListAlsaDevices();
        case Backend::Wav: return ListWavDevices(s.path);
        case Backend::Null: break;
    }
    return {};
}

// Lists the devices again and opens the one whose GUID matches, so GUID_NULL opens the default
// entry. For WAV, the target is parsed as a number for OpenWavDevice. The null output and an
// unknown GUID give nullptr.
std::unique_ptr<Output> OpenDevice(const GUID& guid) {
    Selection s = SelectedOutput();
    if (s.backend == Backend::Null)
        return nullptr;
    for (const DeviceInfo& d : ListDevices()) {
        if (!(d.guid == guid))
            continue;
        if (s.backend == Backend::Alsa)
            return OpenAlsaDevice(d.target);
        return OpenWavDevice(s.path, std::atoi(d.target.c_str()));
    }
    return nullptr;
}

bool DevicesGone() { return g_devicesGone; }

void RegisterDevice(SoundDevice* device) {
    std::lock_guard<std::mutex> lock(g_devicesLock);
    Devices().push_back(device);
}

void UnregisterDevice(SoundDevice* device) {
    std::lock_guard<std::mutex> lock(g_devicesLock);
    auto& devices = Devices();
    for (auto it = devices.begin(); it != devices.end(); ++it) {
        if (*it == device) {
            devices.erase(it);
            break;
        }
    }
}

}  // namespace snd

HRESULT DirectSoundEnumerate(LPDSENUMCALLBACKA callback, void* context) {
    if (callback == nullptr)
        return DSERR_INVALIDPARAM;
    for (snd::DeviceInfo& d : snd::ListDevices()) {
        GUID guid = d.guid;
        // The default device is passed as a null GUID pointer, the others as a pointer to a local
        // copy. A FALSE return stops the listing, and with no devices the callback never runs but
        // the call still succeeds.
        if (!callback(guid == GUID_NULL ? nullptr : &guid, d.description.c_str(), d.module.c_str(), context))
            break;
    }
    return DS_OK;
}

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** object, void* outer) {
    // Aggregation is not supported, so outer must be null; *object is cleared first, so every
    // failure leaves it null.
    if (object == nullptr || outer != nullptr)
        return DSERR_INVALIDPARAM;
    *object = nullptr;
    const GUID id = device ? *device : GUID_NULL;
    std::unique_ptr<snd::Output> output = snd::OpenDevice(id);
    if (!output)
        return DSERR_NODRIVER;
    *object = new snd::SoundDevice(std::move(output), id);
    return DS_OK;
}

namespace {
thread_local int t_comInits = 0;
}

// A per-thread counter: only the first call on a thread gets S_OK, and CoUninitialize never lets
// it go below zero.
HRESULT CoInitialize(void*) { return t_comInits++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
    if (t_comInits > 0)
        --t_comInits;
}

void SndAdvance(DWORD milliseconds) {
    bool realTime = false;
    {
        std::lock_guard<std::mutex> lock(snd::g_devicesLock);
        for (snd::SoundDevice* device : snd::Devices()) {
            device->Advance(milliseconds);
            realTime |= device->IsRealTime();
        }
    }
    // The sleep runs once even with several real-time devices, and only after the lock is
    // released, so devices can be registered during it.
    if (realTime)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SndLoseAllBuffers() {
    std::lock_guard<std::mutex> lock(snd::g_devicesLock);
    for (snd::SoundDevice* device : snd::Devices())
        device->OnDeviceLost();
}

// Read back through DevicesGone.
void SndSetDevicesGone(BOOL gone) { snd::g_devicesGone = gone != FALSE; }
