/*
 * Builds one fixed dialog template in memory holding buttons, statics, trackbars, two tab controls
 * and a status bar, and turns what those controls send back into one line of status text. The
 * template is made once and shared by the constructor and by callers that create the window from
 * it. DoDataExchange binds the member control objects to their ids. OnInitDialog runs the base
 * initialisation before it touches those members, then sets ranges, tab items, status parts and
 * two bitmaps drawn at run time. OnCommand, OnNotify and the two scroll handlers each format a
 * message and hand it to Report.
 */
#include "app/ToolkitDemo.h"

#include <string>

#include "platform/gfx/CDC.h"

namespace {

// Ids count up from 1000 in the order listed, so IDC_BITMAP_BUTTON is 1008 and the three radios
// are 1004 to 1006; CheckRadioButton relies on those radios being consecutive.
enum : UINT {
    IDC_GROUP_BUTTONS = 1000, IDC_PUSH, IDC_CHECK, IDC_CHECK_NOTIFY, IDC_RADIO1, IDC_RADIO2, IDC_RADIO3,
    IDC_PUSHLIKE, IDC_BITMAP_BUTTON, IDC_GROUP_STATICS, IDC_TEXT_LEFT, IDC_TEXT_CENTER, IDC_TEXT_NOPREFIX,
    IDC_PICTURE, IDC_GROUP_SLIDERS, IDC_VOLUME, IDC_BALANCE, IDC_LEVEL, IDC_TABS, IDC_TAB_BUTTONS,
    IDC_STATUS = 0xE801,
};

// Style shared by every focusable item; radios 2 and 3 leave out WS_TABSTOP, so the Tab key enters
// the radio group once.
constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;

}  // namespace

// The lambda runs only on the first call; the static result lives until the program ends, so the
// pointer the constructor passes to CDialog stays valid for the dialog's whole life.
const DlgTemplate& CToolkitDemoDlg::DemoTemplate() {
    static const DlgTemplate tpl = [] {
        DlgTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | WS_VISIBLE;
        t.cx = 300;
        t.cy = 214;
        t.caption = "Toolkit demo";
        // Each item ends with position and size (the Buttons group spans x 7 to 147, the Statics
        // group starts at 153). WS_GROUP on Push, Radio 1 and Push-like starts a new group, so the
        // radios form one group. BS_NOTIFY lets the Notify box send focus and double-click codes.
        // SS_NOPREFIX shows the ampersand as written.
        t.items = {
            {WC_BUTTON, IDC_GROUP_BUTTONS, "Buttons", WS_VISIBLE | BS_GROUPBOX, 0, 7, 4, 140, 118},
            {WC_BUTTON, IDC_PUSH, "&Push", kTab | WS_GROUP | BS_PUSHBUTTON, 0, 14, 16, 58, 14},
            {WC_BUTTON, IDOK, "OK", kTab | BS_DEFPUSHBUTTON, 0, 80, 16, 58, 14},
            {WC_BUTTON, IDC_CHECK, "&Check box", kTab | BS_AUTOCHECKBOX, 0, 14, 36, 70, 10},
            {WC_BUTTON, IDC_CHECK_NOTIFY, "&Notify", kTab | BS_AUTOCHECKBOX | BS_NOTIFY, 0, 86, 36, 55, 10},
            {WC_BUTTON, IDC_RADIO1, "Radio &1", kTab | WS_GROUP | BS_AUTORADIOBUTTON, 0, 14, 50, 50, 10},
            {WC_BUTTON, IDC_RADIO2, "Radio &2", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 14, 62, 50, 10},
            {WC_BUTTON, IDC_RADIO3, "Radio &3", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 14, 74, 50, 10},
            {WC_BUTTON, IDC_PUSHLIKE, "Push-&like", kTab | WS_GROUP | BS_AUTOCHECKBOX | BS_PUSHLIKE, 0, 80, 52, 58, 14},
            {WC_BUTTON, IDC_BITMAP_BUTTON, "", kTab | BS_PUSHBUTTON | BS_BITMAP, 0, 80, 72, 58, 20},
            {WC_BUTTON, IDCANCEL, "Close", kTab | BS_PUSHBUTTON, 0, 14, 100, 58, 14},
            {WC_BUTTON, IDC_GROUP_STATICS, "Statics", WS_VISIBLE | BS_GROUPBOX, 0, 153, 4, 140, 64},
            {WC_STATIC, IDC_TEXT_LEFT, "Left text that wraps onto a second line", WS_VISIBLE | SS_LEFT, 0, 160, 16, 80, 18},
            {WC_STATIC, IDC_TEXT_CENTER, "Centred", WS_VISIBLE | SS_CENTER | WS_BORDER, 0, 160, 38, 80, 10},
            {WC_STATIC, IDC_TEXT_NOPREFIX, "A & B, no prefix", WS_VISIBLE | SS_NOPREFIX, 0, 160, 52, 80, 10},
            {WC_STATIC, IDC_PICTURE, "", WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE, 0, 246, 18, 40, 40},
            {WC_BUTTON, IDC_GROUP_SLIDERS, "Trackbars", WS_VISIBLE | BS_GROUPBOX, 0, 153, 70, 140, 52},
            {TRACKBAR_CLASS, IDC_VOLUME, "", kTab | TBS_AUTOTICKS, 0, 158, 80, 100, 18},
            {TRACKBAR_CLASS, IDC_BALANCE, "", kTab | TBS_NOTICKS, 0, 158, 100, 100, 14},
            {TRACKBAR_CLASS, IDC_LEVEL, "", kTab | TBS_VERT | TBS_BOTH | TBS_AUTOTICKS | TBS_ENABLESELRANGE, 0, 262, 78, 26, 42},
            {WC_TABCONTROL, IDC_TABS, "", kTab, 0, 7, 126, 140, 60},
            {WC_TABCONTROL, IDC_TAB_BUTTONS, "", kTab | TCS_BUTTONS, 0, 153, 126, 140, 60},
            {STATUSCLASSNAME, IDC_STATUS, "", WS_VISIBLE, 0, 0, 0, 0, 0},
        };
        return t;
    }();
    return tpl;
}

CToolkitDemoDlg::CToolkitDemoDlg() : CDialog(&DemoTemplate()) {}

// Binds every control member that OnInitDialog and the handlers use; the two bitmaps are not
// controls and are not bound.
void CToolkitDemoDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDC_VOLUME, m_volume);
    DDX_Control(dx, IDC_BALANCE, m_balance);
    DDX_Control(dx, IDC_LEVEL, m_level);
    DDX_Control(dx, IDC_TABS, m_tabs);
    DDX_Control(dx, IDC_TAB_BUTTONS, m_tabButtons);
    DDX_Control(dx, IDC_STATUS, m_status);
    DDX_Control(dx, IDC_BITMAP_BUTTON, m_bitmapButton);
    DDX_Control(dx, IDC_PICTURE, m_picture);
}

BOOL CToolkitDemoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Volume runs 0 to 10 and starts at 6; balance is centred at 0 on -50 to 50.
    m_volume.SetRange(0, 10);
    m_volume.SetPos(6);
    m_balance.SetRange(-50, 50);
    m_balance.SetPos(0);
    m_level.SetRange(0, 100);
    // Ticks every 25 give marks at 0, 25, 50, 75 and 100; the 20 to 70 selection shows because the
    // template gives this trackbar TBS_ENABLESELRANGE.
    m_level.SetTicFreq(25);
    m_level.SetSelection(20, 70);
    // Inserting at the current item count appends, so the tabs keep the listed order at indices 0,
    // 1 and 2.
    for (const char* name : {"Playback", "Record", "Misc"}) m_tabs.InsertItem(m_tabs.GetItemCount(), name);
    for (const char* name : {"Left", "Right", "Both"}) m_tabButtons.InsertItem(m_tabButtons.GetItemCount(), name);
    // Index 2 is "Both".
    m_tabButtons.SetCurSel(2);
    // Part 0 ends at x 260; -1 makes part 1 reach the bar's right edge.
    const int parts[] = {260, -1};
    m_status.SetParts(2, parts);
    m_status.SetText("Ready", 0, 0);
    m_status.SetText("Demo", 1, 0);
    // Checks Radio 2 and clears the other ids in the 1004 to 1006 range.
    CheckRadioButton(IDC_RADIO1, IDC_RADIO3, IDC_RADIO2);
    CheckDlgButton(IDC_CHECK, BST_CHECKED);

    // Two small pictures drawn here: a swatch for the bitmap button, a speaker for the static.
    m_swatch.CreateBitmap(40, 14);
    {
        // The inner scope ends this drawing context before the bitmap is handed to the button.
        CDC dc(&m_swatch);
        TRIVERTEX v[2];
        // The two vertices sit on the bitmap's corners, (0,0) and (40,14), so the gradient covers
        // the whole 40 by 14 bitmap; colour channels are 16-bit values.
        v[0].x = 0; v[0].y = 0; v[0].Red = 0x2000; v[0].Green = 0x6000; v[0].Blue = 0xC000;
        v[1].x = 40; v[1].y = 14; v[1].Red = 0xF000; v[1].Green = 0xB000; v[1].Blue = 0x2000;
        // Pairs vertex 0 as the upper-left corner with vertex 1 as the lower-right; the horizontal
        // mode blends from v[0]'s colour at the left to v[1]'s at the right.
        GRADIENT_RECT g{0, 1};
        dc.GradientFill(v, 2, &g, 1, GRADIENT_FILL_RECT_H);
    }
    m_bitmapButton.SetBitmap(&m_swatch);
    m_speaker.CreateBitmap(32, 32);
    {
        CDC dc(&m_speaker);
        // The button-face background makes the picture match the dialog around it.
        dc.FillSolidRect(RECT{0, 0, 32, 32}, GetSysColor(COLOR_BTNFACE));
        dc.SelectObject(CBrush(RGB(60, 60, 70)));
        dc.SelectObject(CPen(PS_SOLID, 1, RGB(20, 20, 20)));
        // A box from x 4 to 11 (y 11 to 21) and a cone that widens to x 20 (y 3 to 29), filled
        // with the dark brush and outlined with the 1-pixel pen.
        POINT cone[] = {{4, 11}, {11, 11}, {20, 3}, {20, 29}, {11, 21}, {4, 21}};
        dc.Polygon(cone, 6);
        dc.SelectNullBrush();
        dc.SelectObject(CPen(PS_SOLID, 2, RGB(0, 120, 215)));
        // The arc's end points lie on the right edge of its 14..28 by 8..24 rectangle, drawn with
        // the 2-pixel pen and no fill.
        dc.Arc(RECT{14, 8, 28, 24}, POINT{28, 8}, POINT{28, 24});
    }
    m_picture.SetBitmap(&m_speaker);
    // The same speaker bitmap also goes to the window as its large icon.
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(&m_speaker));
    return TRUE;
}

// Only part 0 changes, so part 1 keeps "Demo".
void CToolkitDemoDlg::Report(const std::string& text) { m_status.SetText(text.c_str(), 0, 0); }

BOOL CToolkitDemoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT id = LOWORD(wParam);
    WORD code = HIWORD(wParam);
    // A non-zero lParam marks a message sent by a control; OK and Cancel go to the base class so
    // they keep their default handling.
    if (lParam && id != IDOK && id != IDCANCEL) {
        CWnd* ctl = GetDlgItem(static_cast<int>(id));
        std::string name = ctl ? ctl->GetWindowText() : std::string();
        // Controls with no text, such as the bitmap button, are named by id, giving "control 1008
        // clicked".
        if (name.empty()) name = "control " + std::to_string(id);
        const char* what = code == BN_CLICKED ? "clicked" : code == BN_DOUBLECLICKED ? "double-clicked"
                         : code == BN_SETFOCUS ? "focused" : code == BN_KILLFOCUS ? "left" : "notified";
        std::string state;
        // BS_TYPEMASK leaves BS_BITMAP out, so the bitmap button counts as a push button and shows
        // no state. Example: clicking the check box reports "&Check box clicked (unchecked)",
        // since the text comes back with its ampersand.
        if (ctl && (ctl->GetStyle() & BS_TYPEMASK) != BS_PUSHBUTTON && code == BN_CLICKED)
            state = IsDlgButtonChecked(static_cast<int>(id)) ? " (checked)" : " (unchecked)";
        Report(name + " " + what + state);
        // Handled here, so the base class never sees these commands.
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CToolkitDemoDlg::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr->code == TCN_SELCHANGE) {
        // Any selection change not from IDC_TABS is taken as coming from the buttons tab, the only
        // other tab control in the template.
        CTabCtrl* tab = hdr->idFrom == IDC_TABS ? &m_tabs : &m_tabButtons;
        char text[32] = {};
        TCITEM item;
        item.mask = TCIF_TEXT;
        item.pszText = text;
        // The 32-byte limit bounds the copied label; the longest label, "Playback", fits.
        item.cchTextMax = sizeof text;
        tab->GetItem(tab->GetCurSel(), &item);
        Report(std::string("Tab: ") + text);
        *result = 0;
        return TRUE;
    }
    // Other notices return FALSE and leave result untouched.
    return FALSE;
}

void CToolkitDemoDlg::OnHScroll(UINT code, UINT, CWnd* bar) {
    // A null bar is not a trackbar. TB_ENDTRACK is skipped, so releasing the thumb adds no message
    // of its own.
    if (!bar || code == TB_ENDTRACK) return;
    auto* slider = static_cast<CSliderCtrl*>(bar);
    // Any bar other than volume is reported as balance; volume at its start position shows "Volume
    // 6".
    Report((bar == &m_volume ? "Volume " : "Balance ") + std::to_string(slider->GetPos()));
}

void CToolkitDemoDlg::OnVScroll(UINT code, UINT, CWnd* bar) {
    if (!bar || code == TB_ENDTRACK) return;
    // The level trackbar is the template's only vertical one, so its position is read directly.
    Report("Level " + std::to_string(m_level.GetPos()));
}

void CToolkitDemoDlg::OnCancel() {
    // A modeless demo closes by destroying its window, which ends the program.
    DestroyWindow();
}

// Empty because the dialog objects in main are locals on the stack; nothing here deletes them.
void CToolkitDemoDlg::PostNcDestroy() {}
