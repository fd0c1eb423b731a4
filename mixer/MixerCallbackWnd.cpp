#include "mixer/MixerCallbackWnd.h"

#include "mixer/WssMixer.h"

BOOL CMixerCallbackWnd::Create() {
    return CFrameWnd::Create(nullptr, "wss cb", WS_OVERLAPPEDWINDOW, rectDefault, nullptr, nullptr);
}

LRESULT CMixerCallbackWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A change on a handle this mixer no longer owns (or never did) is not ours to report.
    if (msg == MM_MIXM_CONTROL_CHANGE && m_mixer.GetHandle() &&
        wParam == reinterpret_cast<WPARAM>(m_mixer.GetHandle())) {
        m_mixer.NotifyClients(static_cast<DWORD>(lParam), MIXER_CHANGE_SERVICE);
        return 0;
    }
    return CFrameWnd::WindowProc(msg, wParam, lParam);
}
