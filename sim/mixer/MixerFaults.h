#pragma once
// Faults of the simulated mixer, for tests: lines that report the short name "NA" and mixer
// service calls that fail. They come from QM_SIM_FAULTS (read once, at first use) or from
// SetMixerFaults. The variable is shared with the simulated driver, whose faults have other
// kinds; kinds that are not the mixer's are left to it.
//
//   na:LINEID            the line with this id (decimal or 0x hex) reports short name "NA"
//   na:NAME              every line whose short or full name is NAME (any case) does
//   mmfail:FUNCTION      the service call FUNCTION fails with MMSYSERR_ERROR
//   mmfail:FUNCTION@ID   ... only for this control id (details calls) or line id (line calls)
//   disabled:ID          the control with this id reports MIXERCONTROL_CONTROLF_DISABLED and
//                        refuses new values
//
// FUNCTION is mixerGetNumDevs, mixerGetDevCaps, mixerOpen, mixerClose, mixerGetLineInfo,
// mixerGetLineControls, mixerGetControlDetails or mixerSetControlDetails (an "A" suffix and any
// case are accepted). A failing mixerGetNumDevs makes the device disappear.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/WinTypes.h"

namespace qm::sim {

enum class MixerCall {
    GetNumDevs,
    GetDevCaps,
    Open,
    Close,
    GetLineInfo,
    GetLineControls,
    GetControlDetails,
    SetControlDetails,
};

struct MixerFaults {
    struct NaLine {
        std::optional<DWORD> lineId;
        std::string name;
    };
    struct Failure {
        MixerCall call;
        std::optional<DWORD> id;
    };
    std::vector<NaLine> naLines;
    std::vector<Failure> failures;
    std::vector<DWORD> disabledControls;

    bool LineIsNa(DWORD lineId, std::string_view shortName, std::string_view name) const;
    // id: the control or line the call is about, when it has one.
    bool CallFails(MixerCall call, std::optional<DWORD> id = std::nullopt) const;
    bool ControlIsDisabled(DWORD controlId) const;
};

// Parses a fault list. Items of other kinds are skipped; a malformed mixer item makes the whole
// list fail with a message naming it (the faults then stay as they were).
bool ParseMixerFaults(std::string_view text, MixerFaults* faults, std::string* error);

// The faults in force for this process. The first call reads QM_SIM_FAULTS; a malformed value
// is reported on stderr once and ignored.
const MixerFaults& CurrentMixerFaults();
// Replaces the faults in force (tests). Returns false, changing nothing, when text is malformed.
bool SetMixerFaults(std::string_view text, std::string* error = nullptr);
void ClearMixerFaults();

}  // namespace qm::sim
