#pragma once
// The second base class of every window that follows one mixer control. The mixer calls
// OnControlChange whenever the control changes; the window then reads the value back.

#include "platform/core/WinTypes.h"
#include "platform/mm/MixerService.h"

class CMixer;

// Flags of OnControlChange.
constexpr DWORD MIXER_CHANGE_SERVICE = 0;   // the mixer service reported a change
constexpr DWORD MIXER_CHANGE_SETTINGS = 1;  // the value came from, or went to, a settings file

class CMixerClient {
public:
    CMixerClient() = default;
    virtual ~CMixerClient() = default;
    CMixerClient(const CMixerClient&) = delete;
    CMixerClient& operator=(const CMixerClient&) = delete;

    // Called once per registration for every change of a control this client follows. The
    // client may unregister itself (or others) from inside the call.
    virtual void OnControlChange(DWORD controlId, DWORD flags) = 0;
    // toWindow non-zero: show the mixer's value; zero: write the window's state to the mixer.
    virtual void Exchange(BOOL toWindow) = 0;
    // Finds the control, registers, copies its description and shows its value.
    virtual BOOL Attach() { return TRUE; }

    // Follows controlId of lineId on mixer from now on, leaving the control followed before.
    void Bind(CMixer* mixer, DWORD lineId, DWORD controlId);

    DWORD GetLineId() const { return m_dwLineID; }
    DWORD GetControlId() const { return m_dwControlID; }
    CMixer* GetMixer() const { return m_pMixer; }

protected:
    DWORD m_dwLineID = 0;
    DWORD m_dwControlID = 0;
    MIXERCONTROL m_mxControl{};
    CMixer* m_pMixer = nullptr;
};
