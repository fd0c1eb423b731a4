#pragma once
// The simulated DA461z mixer hardware, as a driver of the mixer service. It answers line, control
// and value requests from its board's layout, keeps values in a control store, announces every
// committed change on the change bus, and applies the mixer faults in force.
//
// Values out of a control's bounds are refused with MIXERR_INVALVALUE and nothing changes, as
// the hardware cannot hold them. Boolean values are stored as 0 or 1 (any non-zero is on). A
// multiplexer must select exactly one item: none selected is refused, several select the first.
// Meters are read-only (MMSYSERR_NOTSUPPORTED on set); they follow the line's volume and mute.
// A control made DISABLED by a mixer fault is read-only the same way.
// Every accepted write is announced, also one that leaves the value as it was: the writer's own
// controls re-read the value only when the change message comes back.

#include <memory>
#include <string>
#include <vector>

#include "platform/mm/MixerDriver.h"
#include "sim/mixer/ChangeBus.h"
#include "sim/mixer/ControlStore.h"
#include "sim/mixer/SimMixerLayout.h"

namespace qm::sim {

class SimMixer : public qm::mm::MixerDriver {
public:
    SimMixer(Board board, std::unique_ptr<ControlStore> store, bool swapBoostIds = false);

    const SimLayout& Layout() const { return m_layout; }
    Board GetBoard() const { return m_board; }

    bool Present() override;
    MMRESULT GetCaps(MIXERCAPSA& caps) override;
    MMRESULT Open() override;
    MMRESULT Close() override;
    MMRESULT GetLineInfo(MIXERLINEA& line, DWORD query) override;
    MMRESULT GetLineControls(MIXERLINECONTROLSA& controls, DWORD query) override;
    MMRESULT GetControlDetails(MIXERCONTROLDETAILS& details, DWORD query) override;
    MMRESULT SetControlDetails(const MIXERCONTROLDETAILS& details, DWORD query) override;
    int WatchChanges() override;
    void UnwatchChanges() override;
    void TakeChanges(std::vector<DWORD>& controlIds) override;

    // The stored values of a control (channels x items), defaults when none are stored.
    std::vector<LONG> ReadValues(const SimLine& line, const SimControl& control);

private:
    void FillLine(const SimLine& src, MIXERLINEA& line) const;
    void FillControl(const SimControl& src, MIXERCONTROLA& control) const;
    LONG MeterLevel(const SimLine& line, DWORD channel);

    Board m_board;
    SimLayout m_layout;
    std::unique_ptr<ControlStore> m_store;
    ChangeBus m_bus;
};

// The default device: board from QM_BOARD, values in the registry store.
std::unique_ptr<qm::mm::MixerDriver> CreateDefaultSimMixer();

}  // namespace qm::sim
