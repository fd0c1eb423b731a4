#pragma once
// Dialogs built from templates held as data: controls with class, id, text, styles and a
// rectangle in dialog units, which come from the dialog font's average character size as the
// platform computes them. Modal dialogs run their own message loop; the dialog manager
// (IsDialogMessage) gives them Tab and arrow navigation, mnemonics, Enter and Escape.

#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"

struct DlgItemTemplate {
    std::string className;  // "Button", "Static", "msctls_trackbar32", or a registered class
    UINT id = 0;
    std::string text;
    DWORD style = 0;        // WS_CHILD is implied
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DlgTemplate {
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string caption;
    std::string fontName = "MS Sans Serif";
    int pointSize = 8;
    std::vector<DlgItemTemplate> items;
};

namespace qm::ui {

// Templates by resource id, as the resource layer registers them.
void RegisterDialogTemplate(UINT id, const DlgTemplate& tpl);
const DlgTemplate* FindDialogTemplate(UINT id);
// Dialog base units (average character width, character height) of a font, in pixels.
SIZE DialogBaseUnits(const std::string& fontName, int pointSize);
// The shared font object of a dialog font (what WM_SETFONT carries to its controls).
const void* DialogFont(const std::string& fontName, int pointSize);

}  // namespace qm::ui

// Converts a rectangle from the dialog's units to pixels.
BOOL MapDialogRect(HWND dialog, RECT* rect);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);

class CDialog;

// Carries the direction of one UpdateData between a dialog and its DDX_ calls.
class CDataExchange {
public:
    CDataExchange(CDialog* dlg, BOOL save) : m_bSaveAndValidate(save), m_pDlgWnd(dlg) {}
    BOOL m_bSaveAndValidate;
    CDialog* m_pDlgWnd;
};

class CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(const DlgTemplate* tpl, CWnd* parent = nullptr);

    // Modeless creation (shown when the template has WS_VISIBLE).
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL CreateIndirect(const DlgTemplate* tpl, CWnd* parent = nullptr);
    // Runs the dialog modally: its owner is disabled and a message loop runs until EndDialog.
    // Returns the EndDialog result, or -1 when the dialog could not be created or the
    // application quit meanwhile.
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* dx);
    BOOL UpdateData(BOOL save = TRUE);

    void SetDefID(UINT id);
    DWORD GetDefID() const;
    void GotoDlgCtrl(CWnd* ctl);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void MapDialogRect(RECT* rect) const;
    CWnd* GetNextDlgTabItem(CWnd* ctl, BOOL previous = FALSE) const;
    CWnd* GetNextDlgGroupItem(CWnd* ctl, BOOL previous = FALSE) const;
    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;
    void SetDlgItemInt(int id, int value);
    int GetDlgItemInt(int id) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int first, int last, int check);
    int GetCheckedRadioButton(int first, int last) const;
    BOOL IsDialogMessage(MSG* msg);

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool IsModal() const { return m_modal; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    const DlgTemplate* Template() const;

    UINT m_templateId = 0;
    const DlgTemplate* m_template = nullptr;
    CWnd* m_parentWnd = nullptr;

private:
    bool m_modal = false;
    bool m_ended = false;
    int m_result = 0;
};

void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, std::string& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
