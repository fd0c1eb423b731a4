/*
 * Builds simulated mixers over an in-memory control store and wraps the mixer's line, control and
 * detail queries in short calls, so tests stay free of struct setup. A test usually goes Line to
 * Controls to pick a control id, then reads or writes values with Get and Set, which both go
 * through Details.
 */
#pragma once
// Small helpers for driving the simulated mixer directly, without the service.

#include <memory>
#include <string>
#include <vector>

#include "sim/mixer/SimMixer.h"

namespace qm::sim::test {

inline std::unique_ptr<SimMixer> MakeMixer(Board board, bool swapBoostIds = false) {
    return std::make_unique<SimMixer>(board, std::make_unique<MemoryControlStore>(), swapBoostIds);
}

// A negative source asks for the destination line itself, and dwSource is then left at 0. For
// example, Line(m, 0, -1) gives destination 0 and Line(m, 0, 2) gives its source 2. The result
// code goes to rc only when a pointer is given.
inline MIXERLINEA Line(SimMixer& m, DWORD dest, int source, MMRESULT* rc = nullptr) {
    MIXERLINEA line{};
    line.cbStruct = sizeof line;
    line.dwDestination = dest;
    line.dwSource = source < 0 ? 0 : static_cast<DWORD>(source);
    MMRESULT r = m.GetLineInfo(line, source < 0 ? MIXER_GETLINEINFOF_DESTINATION : MIXER_GETLINEINFOF_SOURCE);
    if (rc != nullptr) {
        *rc = r;
    }
    return line;
}

inline std::vector<MIXERCONTROLA> Controls(SimMixer& m, const MIXERLINEA& line) {
    // The vector is sized from the line's own control count, and on any failure it is emptied. A
    // caller indexing with .at() then throws instead of reading zeroed records.
    std::vector<MIXERCONTROLA> controls(line.cControls);
    MIXERLINECONTROLSA lc{};
    lc.cbStruct = sizeof lc;
    lc.dwLineID = line.dwLineID;
    lc.cControls = line.cControls;
    lc.cbmxctrl = sizeof(MIXERCONTROLA);
    lc.pamxctrl = controls.data();
    if (m.GetLineControls(lc, MIXER_GETLINECONTROLSF_ALL) != MMSYSERR_NOERROR) {
        controls.clear();
    }
    return controls;
}

// cb defaults to the size of one unsigned detail, so tests that pass no size describe plain
// LONG-sized values.
inline MIXERCONTROLDETAILS Details(DWORD id, DWORD channels, DWORD items, void* data,
                                   DWORD cb = sizeof(MIXERCONTROLDETAILS_UNSIGNED)) {
    MIXERCONTROLDETAILS d{};
    d.cbStruct = sizeof d;
    d.dwControlID = id;
    d.cChannels = channels;
    d.cMultipleItems = items;
    d.cbDetails = cb;
    d.paDetails = data;
    return d;
}

inline MMRESULT Get(SimMixer& m, DWORD id, DWORD channels, std::vector<LONG>& values, DWORD items = 0) {
    // The buffer is prefilled with -7 so a slot the mixer never wrote shows up in a comparison. It
    // holds channels times items values, with zero items counting as one: 1 channel and 6 items
    // give 6 slots, 2 channels and no items give 2.
    values.assign(static_cast<size_t>(channels) * (items ? items : 1), -7);
    MIXERCONTROLDETAILS d = Details(id, channels, items, values.data());
    return m.GetControlDetails(d, MIXER_GETCONTROLDETAILSF_VALUE);
}

// values is taken by value so a braced list can be passed straight in and its data() handed to the
// mixer.
inline MMRESULT Set(SimMixer& m, DWORD id, std::vector<LONG> values, DWORD channels, DWORD items = 0) {
    MIXERCONTROLDETAILS d = Details(id, channels, items, values.data());
    return m.SetControlDetails(d, MIXER_SETCONTROLDETAILSF_VALUE);
}

}  // namespace qm::sim::test
