#pragma once
// The hidden window that the mixer service reports control changes to. It lives inside the
// CWssMixer whose device it serves and hands each change to that mixer's clients.

#include "platform/ui/Window.h"

class CWssMixer;

class CMixerCallbackWnd : public CFrameWnd {
public:
    explicit CMixerCallbackWnd(CWssMixer& mixer) : m_mixer(mixer) {}

    // Creates the window hidden, titled "wss cb".
    BOOL Create();

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    CWssMixer& m_mixer;
};
