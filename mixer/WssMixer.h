#pragma once
// CWssMixer: CMixer on the system's mixer service. It owns the mixer handle and the hidden
// window through which the service reports changes of control values.

#include "mixer/Mixer.h"
#include "mixer/MixerCallbackWnd.h"

class CWssMixer : public CMixer {
public:
    CWssMixer();
    // Closes the device, destroys the callback window; CMixer then drops clients and records.
    ~CWssMixer() override;

    BOOL OpenDevice(const char* name, WORD manufacturerId = 0, WORD productId = 0) override;

    DWORD GetDestinationCount() override;
    const char* GetDestinationName(DWORD destination) override;
    DWORD GetSourceLineCount(DWORD destination) override;
    BOOL GetLine(DWORD destination, int source, MixerLineRecord** line) override;
    BOOL GetDestinationLine(DWORD destination, MixerLineRecord** line) override;
    BOOL GetDestinationControl(DWORD destination, DWORD index, MixerControlRecord** control) override;
    BOOL GetLineControl(DWORD destination, int source, DWORD index, MixerControlRecord** control) override;

    BOOL SetDetails(MixerControlRecord* control) override;
    BOOL GetDetails(MixerControlRecord* control) override;
    BOOL GetListText(MixerControlRecord* control) override;

    // The open device's handle; null while closed.
    HMIXER GetHandle() const { return m_hMixer; }
    // The window the service reports changes to; null when it could not be created.
    HWND GetCallbackWindow() const { return m_callbackWnd.GetSafeHwnd(); }

protected:
    void CloseDevice();

    CMixerCallbackWnd m_callbackWnd;
    HMIXER m_hMixer = nullptr;

private:
    HMIXEROBJ MixerObject() const { return reinterpret_cast<HMIXEROBJ>(m_hMixer); }
    // Reads one line (dwDestination and dwSource already set) and, when it is available,
    // enters it in the line table and builds its controls. Returns whether it is available.
    bool ReadLine(MixerLineRecord& record, DWORD query);
    void BuildControls(MixerLineRecord& record);
};
