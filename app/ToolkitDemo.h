#pragma once
// The toolkit demonstration: one dialog with every standard control, whose status bar says
// what the controls report. Shown by `qmpanel --toolkit-demo` and rendered by --screenshot.

#include "platform/gfx/Bitmap.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/Dialog.h"

class CToolkitDemoDlg : public CDialog {
public:
    CToolkitDemoDlg();
    // The dialog's template (control ids in ToolkitDemo.cpp).
    static const DlgTemplate& DemoTemplate();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnHScroll(UINT code, UINT pos, CWnd* bar) override;
    void OnVScroll(UINT code, UINT pos, CWnd* bar) override;
    void OnCancel() override;
    void PostNcDestroy() override;

private:
    void Report(const std::string& text);

    CSliderCtrl m_volume, m_balance, m_level;
    CTabCtrl m_tabs, m_tabButtons;
    CStatusBarCtrl m_status;
    CButton m_bitmapButton;
    CStatic m_picture;
    CBitmap m_swatch, m_speaker;
};
