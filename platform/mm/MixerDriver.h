#pragma once
// What the mixer service asks of a mixer device. The service owns the handles, checks the
// callers' structure sizes and pointers, and delivers change messages to callback windows; a
// driver answers for one device: its layout, its control values and where changes appear.
// The simulated card's mixer is the default driver; tests may install their own.

#include <memory>
#include <vector>

#include "platform/mm/MixerService.h"

namespace qm::mm {

class MixerDriver {
public:
    virtual ~MixerDriver() = default;

    // False makes the device disappear from mixerGetNumDevs (a device that failed to start).
    virtual bool Present() = 0;
    virtual MMRESULT GetCaps(MIXERCAPSA& caps) = 0;
    // Called for every mixerOpen and mixerClose of this device.
    virtual MMRESULT Open() = 0;
    virtual MMRESULT Close() = 0;

    // Same meaning and flags as the service calls; structure sizes are already checked.
    virtual MMRESULT GetLineInfo(MIXERLINEA& line, DWORD query) = 0;
    virtual MMRESULT GetLineControls(MIXERLINECONTROLSA& controls, DWORD query) = 0;
    virtual MMRESULT GetControlDetails(MIXERCONTROLDETAILS& details, DWORD query) = 0;
    // A successful set must be announced to every watcher, this process's included.
    virtual MMRESULT SetControlDetails(const MIXERCONTROLDETAILS& details, DWORD query) = 0;

    // Change watching: WatchChanges returns a descriptor that polls readable when control values
    // changed (in any process), or -1 when the device reports no changes. TakeChanges reads what
    // arrived without blocking and appends the changed control ids.
    virtual int WatchChanges() = 0;
    virtual void UnwatchChanges() = 0;
    virtual void TakeChanges(std::vector<DWORD>& controlIds) = 0;
};

// Replaces the devices the service offers (device id = position). Open handles of the previous
// devices become invalid. Meant for tests and alternative backends.
void InstallMixerDrivers(std::vector<std::unique_ptr<MixerDriver>> drivers);
// Drops the installed devices; the next call builds the default ones from the environment again.
void ResetMixerDrivers();

}  // namespace qm::mm
