// The mixer service over its drivers: device ids, handles, structure checks, and the delivery
// of change messages to callback windows through the event loop.

#include "platform/mm/MixerService.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/mm/MixerDriver.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Window.h"
#include "sim/mixer/SimMixer.h"

namespace qm::mm {

namespace {

// One entry per open handle in m_handles; a null callback means the handle gets no change
// messages.
struct OpenHandle {
    size_t driver = 0;  // index into Service::drivers
    HWND callback = nullptr;
};

// Kept per driver, at the same index as m_drivers. watchers counts open handles with a callback
// window; source is meaningful only while active, which needs the driver to have returned a
// descriptor.
struct DeviceWatch {
    int watchers = 0;  // open handles with a callback window
    qm::ui::EventLoop::SourceId source = 0;
    bool active = false;
};

// The bits of a flags word that name the object type; Resolve compares them with
// MIXER_OBJECTF_MIXER.
constexpr DWORD kObjectTypeMask = 0x70000000;

// One instance serves the process. The public functions take mutex before calling in, and Deliver
// takes it itself on the event loop's thread.
class Service {
public:
    std::recursive_mutex mutex;

    // Builds the default set of one simulated mixer on first use. Install also sets m_built, so
    // installed drivers are not replaced by the default.
    void EnsureDrivers() {
        if (!m_built) {
            m_built = true;
            m_drivers.clear();
            m_drivers.push_back(qm::sim::CreateDefaultSimMixer());
            m_watches.assign(m_drivers.size(), DeviceWatch{});
        }
    }

    // Old handles are closed and their watches removed before the drivers are swapped, so their
    // tokens no longer resolve.
    void Install(std::vector<std::unique_ptr<MixerDriver>> drivers) {
        CloseAll();
        m_drivers = std::move(drivers);
        m_watches.assign(m_drivers.size(), DeviceWatch{});
        m_built = true;
    }

    // Clearing m_built makes the next Visible or Resolve rebuild the default driver.
    void Reset() {
        CloseAll();
        m_drivers.clear();
        m_watches.clear();
        m_built = false;
    }

    // Devices that are present, in driver order: device id i is the i-th of them.
    std::vector<size_t> Visible() {
        EnsureDrivers();
        std::vector<size_t> visible;
        for (size_t i = 0; i < m_drivers.size(); ++i) {
            if (m_drivers[i]->Present()) {
                visible.push_back(i);
            }
        }
        return visible;
    }

    // The index must come from Resolve or an open handle.
    MixerDriver* Driver(size_t index) { return m_drivers[index].get(); }

    // Resolves a device id to a driver index.
    bool FromDeviceId(UINT_PTR id, size_t* driver) {
        std::vector<size_t> visible = Visible();
        if (id >= visible.size()) {
            return false;
        }
        *driver = visible[id];
        return true;
    }

    OpenHandle* FindHandle(HMIXER h) {
        auto it = m_handles.find(h);
        return it == m_handles.end() ? nullptr : &it->second;
    }

    // Resolves an HMIXEROBJ argument with its MIXER_OBJECTF_* flags to a driver index.
    MMRESULT Resolve(HMIXEROBJ object, DWORD flags, size_t* driver) {
        EnsureDrivers();
        if ((flags & kObjectTypeMask) != MIXER_OBJECTF_MIXER) {
            // Wave, MIDI and aux objects: this service has no such devices.
            return (flags & MIXER_OBJECTF_HANDLE) != 0 ? MMSYSERR_INVALHANDLE : MMSYSERR_BADDEVICEID;
        }
        HMIXER asHandle = reinterpret_cast<HMIXER>(object);
        if (OpenHandle* h = FindHandle(asHandle)) {
            // Accepted also without MIXER_OBJECTF_HANDLE, as the original service does.
            *driver = h->driver;
            return MMSYSERR_NOERROR;
        }
        if ((flags & MIXER_OBJECTF_HANDLE) != 0) {
            return MMSYSERR_INVALHANDLE;
        }
        return FromDeviceId(reinterpret_cast<UINT_PTR>(object), driver) ? MMSYSERR_NOERROR : MMSYSERR_BADDEVICEID;
    }

    // A failing driver Open leaves no handle. Each new handle gets a token 0x10 above the last
    // one.
    MMRESULT Open(HMIXER* result, size_t driver, HWND callback) {
        MMRESULT rc = m_drivers[driver]->Open();
        if (rc != MMSYSERR_NOERROR) {
            return rc;
        }
        // Tokens are never reused, so a closed handle stays invalid.
        HMIXER h = reinterpret_cast<HMIXER>(static_cast<std::uintptr_t>(m_nextToken));
        m_nextToken += 0x10;
        m_handles[h] = OpenHandle{driver, callback};
        if (callback != nullptr) {
            StartWatching(driver);
        }
        *result = h;
        return MMSYSERR_NOERROR;
    }

    // If the driver's Close fails, the handle stays open and still counts as a watcher.
    MMRESULT Close(HMIXER h) {
        OpenHandle* open = FindHandle(h);
        if (open == nullptr) {
            return MMSYSERR_INVALHANDLE;
        }
        MMRESULT rc = m_drivers[open->driver]->Close();
        if (rc != MMSYSERR_NOERROR) {
            return rc;
        }
        // Copied before erase because open points into the map node that erase frees.
        const size_t driver = open->driver;
        const bool watched = open->callback != nullptr;
        m_handles.erase(h);
        if (watched) {
            StopWatching(driver);
        }
        return MMSYSERR_NOERROR;
    }

    // The visible device id of a driver index; false when it is not present now.
    bool DeviceIdOf(size_t driver, UINT* id) {
        std::vector<size_t> visible = Visible();
        auto it = std::find(visible.begin(), visible.end(), driver);
        if (it == visible.end()) {
            return false;
        }
        *id = static_cast<UINT>(it - visible.begin());
        return true;
    }

private:
    // Only the first callback handle of a driver asks it for a descriptor, and later ones just
    // count. With no descriptor the count still rises while active stays false.
    void StartWatching(size_t driver) {
        DeviceWatch& w = m_watches[driver];
        if (w.watchers++ > 0) {
            return;
        }
        int fd = m_drivers[driver]->WatchChanges();
        if (fd < 0) {
            return;  // the device reports no changes; the handle still works
        }
        // The lambda keeps this and the driver index; the service object is not deleted.
        w.source = qm::ui::EventLoop::Instance().AddFdSource(fd, [this, driver] { Deliver(driver); });
        w.active = true;
    }

    void StopWatching(size_t driver) {
        DeviceWatch& w = m_watches[driver];
        // A zero count returns without decrementing. The last watcher removes the source, if there
        // is one, and tells the driver to stop.
        if (w.watchers == 0 || --w.watchers > 0) {
            return;
        }
        if (w.active) {
            qm::ui::EventLoop::Instance().RemoveFdSource(w.source);
            w.active = false;
        }
        m_drivers[driver]->UnwatchChanges();
    }

    // Runs on the event loop's thread when the driver's descriptor is readable.
    void Deliver(size_t driver) {
        std::vector<DWORD> ids;
        std::vector<std::pair<HMIXER, HWND>> targets;
        {
            std::lock_guard lock(mutex);
            if (driver >= m_drivers.size()) {
                return;
            }
            m_drivers[driver]->TakeChanges(ids);
            for (const auto& [h, open] : m_handles) {
                if (open.driver == driver && open.callback != nullptr) {
                    targets.emplace_back(h, open.callback);
                }
            }
        }
        // A burst of writes to one control needs one message: every reader re-reads the value.
        std::vector<DWORD> unique;
        // Keeps the first occurrence of each id in order: ids 7, 7, 3 post 7 and then 3 to each
        // window.
        for (DWORD id : ids) {
            if (std::find(unique.begin(), unique.end(), id) == unique.end()) {
                unique.push_back(id);
            }
        }
        for (DWORD id : unique) {
            for (const auto& [h, hwnd] : targets) {
                // Windows destroyed since the handle was opened are skipped; their handles stay
                // registered.
                if (IsWindow(hwnd)) {
                    // wParam carries the handle the window opened, and lParam carries the control
                    // id.
                    PostMessage(hwnd, MM_MIXM_CONTROL_CHANGE, reinterpret_cast<WPARAM>(h), static_cast<LPARAM>(id));
                }
            }
        }
    }

    // Driver Close results are ignored here. Watches are reset to match m_drivers, which Install
    // then reassigns for the new set.
    void CloseAll() {
        for (auto& [h, open] : m_handles) {
            m_drivers[open.driver]->Close();
        }
        m_handles.clear();
        for (size_t i = 0; i < m_watches.size(); ++i) {
            if (m_watches[i].active) {
                qm::ui::EventLoop::Instance().RemoveFdSource(m_watches[i].source);
            }
            if (m_watches[i].watchers > 0) {
                m_drivers[i]->UnwatchChanges();
            }
        }
        m_watches.assign(m_drivers.size(), DeviceWatch{});
    }

    std::vector<std::unique_ptr<MixerDriver>> m_drivers;
    std::vector<DeviceWatch> m_watches;
    std::map<HMIXER, OpenHandle> m_handles;
    // Start value of the handle tokens; each Open adds 0x10.
    std::uintptr_t m_nextToken = 0x4D580010;
    bool m_built = false;
};

Service& TheService() {
    static Service* service = new Service;  // outlives static destructors of other units
    return *service;
}

}  // namespace

void InstallMixerDrivers(std::vector<std::unique_ptr<MixerDriver>> drivers) {
    Service& s = TheService();
    std::lock_guard lock(s.mutex);
    s.Install(std::move(drivers));
}

void ResetMixerDrivers() {
    Service& s = TheService();
    std::lock_guard lock(s.mutex);
    s.Reset();
}

}  // namespace qm::mm

using qm::mm::TheService;
using qm::mm::kObjectTypeMask;

// Counts only the devices present at this moment.
UINT mixerGetNumDevs() {
    auto& s = TheService();
    std::lock_guard lock(s.mutex);
    return static_cast<UINT>(s.Visible().size());
}

MMRESULT mixerGetDevCapsA(UINT_PTR uMxId, MIXERCAPSA* pmxcaps, UINT cbmxcaps) {
    auto& s = TheService();
    std::lock_guard lock(s.mutex);
    if (pmxcaps == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    size_t driver = 0;
    // Resolve also accepts an open handle value here, since it tries handles before ids.
    MMRESULT rc = s.Resolve(reinterpret_cast<HMIXEROBJ>(uMxId), MIXER_OBJECTF_MIXER, &driver);
    if (rc != MMSYSERR_NOERROR) {
        return rc;
    }
    MIXERCAPSA caps{};
    rc = s.Driver(driver)->GetCaps(caps);
    if (rc == MMSYSERR_NOERROR) {
        // As documented: only as many bytes as the caller's structure holds are written.
        std::memcpy(pmxcaps, &caps, std::min<size_t>(cbmxcaps, sizeof caps));
    }
    return rc;
}

MMRESULT mixerOpen(HMIXER* phmx, UINT uMxId, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen) {
    auto& s = TheService();
    std::lock_guard lock(s.mutex);
    // Cleared first so that any failure below leaves *phmx null.
    if (phmx != nullptr) {
        *phmx = nullptr;
    }
    HWND callback = nullptr;
    switch (fdwOpen & CALLBACK_TYPEMASK) {
        case CALLBACK_NULL:
            break;
        case CALLBACK_WINDOW:
            callback = reinterpret_cast<HWND>(dwCallback);
            // CALLBACK_WINDOW with a null window is accepted and opens without change messages.
            if (callback != nullptr && !IsWindow(callback)) {
                return MMSYSERR_INVALPARAM;
            }
            break;
        default:
            return MMSYSERR_NOTSUPPORTED;  // function, thread and event callbacks are not offered
    }
    size_t driver = 0;
    // Only the object bits of fdwOpen reach Resolve, so the callback-type bits do not affect it.
    MMRESULT rc = s.Resolve(reinterpret_cast<HMIXEROBJ>(static_cast<UINT_PTR>(uMxId)),
                            fdwOpen & (MIXER_OBJECTF_HANDLE | kObjectTypeMask), &driver);
    if (rc != MMSYSERR_NOERROR) {
        return rc;
    }
    // Checked after Resolve, so a bad device id reports its own error before a null phmx does.
    if (phmx == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    return s.Open(phmx, driver, callback);
}

MMRESULT mixerClose(HMIXER hmx) {
    auto& s = TheService();
    std::lock_guard lock(s.mutex);
    return s.Close(hmx);
}

MMRESULT mixerGetID(HMIXEROBJ hmxobj, UINT* puMxId, DWORD fdwId) {
    auto& s = TheService();
    std::lock_guard lock(s.mutex);
    if (puMxId == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    size_t driver = 0;
    MMRESULT rc = s.Resolve(hmxobj, fdwId, &driver);
    if (rc != MMSYSERR_NOERROR) {
        return rc;
    }
    // Maps the device back to its current id, which can differ from the one it was opened with if
    // devices before it came or went.
    return s.DeviceIdOf(driver, puMxId) ? MMSYSERR_NOERROR : MMSYSERR_NODRIVER;
}

namespace {

// The common path of the line, control and value calls: check the caller's structure, find the
// device behind the handle or id, and let its driver answer.
template <typename Call>
MMRESULT OnDevice(HMIXEROBJ hmxobj, DWORD flags, bool structureOk, Call call) {
    auto& s = TheService();
    std::lock_guard lock(s.mutex);
    // The flags name the object and the query; any other bit is a caller's mistake.
    if ((flags & ~(MIXER_OBJECTF_HANDLE | kObjectTypeMask | MIXER_GETLINEINFOF_QUERYMASK)) != 0) {
        return MMSYSERR_INVALFLAG;
    }
    // The checks run in order: flags, then structure, then device. INVALFLAG wins over INVALPARAM,
    // which wins over a resolve error.
    if (!structureOk) {
        return MMSYSERR_INVALPARAM;
    }
    size_t driver = 0;
    MMRESULT rc = s.Resolve(hmxobj, flags, &driver);
    if (rc != MMSYSERR_NOERROR) {
        return rc;
    }
    return call(*s.Driver(driver));
}

// Both get and set need a full-size header, a buffer, a nonzero item size and at least one
// channel.
bool DetailsOk(const MIXERCONTROLDETAILS* pmxcd) {
    return pmxcd != nullptr && pmxcd->cbStruct >= sizeof(MIXERCONTROLDETAILS) && pmxcd->paDetails != nullptr &&
           pmxcd->cbDetails != 0 && pmxcd->cChannels != 0;
}

}  // namespace

MMRESULT mixerGetLineInfoA(HMIXEROBJ hmxobj, MIXERLINEA* pmxl, DWORD fdwInfo) {
    // The structure is checked before OnDevice takes the lock; cbStruct may be larger than the
    // structure, but not smaller.
    const bool ok = pmxl != nullptr && pmxl->cbStruct >= sizeof(MIXERLINEA);
    return OnDevice(hmxobj, fdwInfo, ok, [&](qm::mm::MixerDriver& d) {
        return d.GetLineInfo(*pmxl, fdwInfo & MIXER_GETLINEINFOF_QUERYMASK);
    });
}

MMRESULT mixerGetLineControlsA(HMIXEROBJ hmxobj, MIXERLINECONTROLSA* pmxlc, DWORD fdwControls) {
    // Unlike cbStruct, the per-control size must match MIXERCONTROLA exactly, and at least one
    // control must be asked for.
    const bool ok = pmxlc != nullptr && pmxlc->cbStruct >= sizeof(MIXERLINECONTROLSA) && pmxlc->pamxctrl != nullptr &&
                    pmxlc->cbmxctrl == sizeof(MIXERCONTROLA) && pmxlc->cControls != 0;
    return OnDevice(hmxobj, fdwControls, ok, [&](qm::mm::MixerDriver& d) {
        return d.GetLineControls(*pmxlc, fdwControls & MIXER_GETLINECONTROLSF_QUERYMASK);
    });
}

MMRESULT mixerGetControlDetailsA(HMIXEROBJ hmxobj, MIXERCONTROLDETAILS* pmxcd, DWORD fdwDetails) {
    return OnDevice(hmxobj, fdwDetails, DetailsOk(pmxcd), [&](qm::mm::MixerDriver& d) {
        return d.GetControlDetails(*pmxcd, fdwDetails & MIXER_GETCONTROLDETAILSF_QUERYMASK);
    });
}

MMRESULT mixerSetControlDetails(HMIXEROBJ hmxobj, MIXERCONTROLDETAILS* pmxcd, DWORD fdwDetails) {
    return OnDevice(hmxobj, fdwDetails, DetailsOk(pmxcd), [&](qm::mm::MixerDriver& d) {
        // The driver itself must announce a successful change to watchers, as MixerDriver
        // requires.
        return d.SetControlDetails(*pmxcd, fdwDetails & MIXER_SETCONTROLDETAILSF_QUERYMASK);
    });
}
