// Dialogs from templates, the dialog manager's keyboard handling, modal loops and property
// sheets, driven through the harness.

#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/UiHarness.h"
#include "platform/ui/PropertySheet.h"

namespace qm::ui {
namespace {

// Control ids for the sample template; they only need to be distinct, and the tests find controls
// by them.
enum : UINT { IDC_NAME_LABEL = 100, IDC_NAME = 101, IDC_HIDDEN = 102, IDC_DISABLED = 103, IDC_R1 = 110,
              IDC_R2 = 111, IDC_R3 = 112, IDC_APPLY = 120, IDC_CHECK = 121 };

DlgTemplate SampleTemplate() {
    // The last four numbers of each item are x, y, width and height in dialog units. Item order
    // sets the tab and group order: R1's WS_GROUP opens the radio group and Check's WS_GROUP
    // closes it. Hidden lacks WS_VISIBLE and Off has WS_DISABLED, so Tab skips both. The "&Name:"
    // label comes just before the Named button, and OK is the default push button that Enter
    // presses.
    DlgTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 200;
    t.cy = 120;
    t.caption = "Sample";
    t.items = {
        {WC_STATIC, IDC_NAME_LABEL, "&Name:", WS_VISIBLE, 0, 7, 7, 40, 10},
        {WC_BUTTON, IDC_NAME, "Named", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 50, 5, 50, 14},
        {WC_BUTTON, IDC_HIDDEN, "Hidden", WS_TABSTOP | BS_PUSHBUTTON, 0, 110, 5, 50, 14},
        {WC_BUTTON, IDC_DISABLED, "Off", WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 0, 110, 25, 50, 14},
        {WC_BUTTON, IDC_R1, "Radio &1", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 7, 30, 60, 10},
        {WC_BUTTON, IDC_R2, "Radio &2", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 7, 42, 60, 10},
        {WC_BUTTON, IDC_R3, "Radio &3", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 7, 54, 60, 10},
        {WC_BUTTON, IDC_CHECK, "&Check", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 0, 7, 70, 60, 10},
        {WC_BUTTON, IDC_APPLY, "&Apply", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 7, 95, 50, 14},
        {WC_BUTTON, IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 90, 95, 50, 14},
        {WC_BUTTON, IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 145, 95, 50, 14},
    };
    return t;
}

// A button class of our own bound to a template control by DDX_Control.
class CountingButton : public CButton {
public:
    // Counts presses and then passes every message to CButton, so the button still clicks and
    // notifies its dialog.
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_LBUTTONDOWN) ++presses;
        return CButton::WindowProc(msg, w, l);
    }
    int presses = 0;
};

class SampleDialog : public CDialog {
public:
    explicit SampleDialog(const DlgTemplate* t, CWnd* parent = nullptr) : CDialog(t, parent) {}
    // The base call is needed: the test expects the binding and the first transfer of checked and
    // radio to be done when CreateIndirect returns.
    BOOL OnInitDialog() override {
        ++inits;
        return CDialog::OnInitDialog();
    }
    // The direction follows dx: during initialisation the members fill the controls, and
    // UpdateData(TRUE) reads the controls back. DDX_Control subclasses IDC_APPLY into apply.
    // DDX_Radio uses the zero-based index within the group that starts at IDC_R1.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, IDC_APPLY, apply);
        DDX_Check(dx, IDC_CHECK, checked);
        DDX_Radio(dx, IDC_R1, radio);
    }
    // Records the low word, the control or command id, before the base handling, which is what
    // ends a modal dialog on IDOK or IDCANCEL.
    BOOL OnCommand(WPARAM w, LPARAM l) override {
        commands.push_back(LOWORD(w));
        return CDialog::OnCommand(w, l);
    }
    int inits = 0;
    // 1 means IDC_CHECK starts checked.
    int checked = 1;
    // Index 1 is the group's second button, IDC_R2.
    int radio = 1;
    CountingButton apply;
    std::vector<int> commands;
};

class DialogTest : public ::testing::Test {
protected:
    UiHarness h;
    // A fresh copy for each test, so a test may add WS_VISIBLE without affecting the others.
    DlgTemplate tpl = SampleTemplate();
};

TEST_F(DialogTest, ControlsArePlacedInDialogUnitsOfTheDialogFont) {
    SampleDialog dlg(&tpl);
    // Changed after construction but before creation; the dialog is given &tpl, so the visible
    // style still applies.
    tpl.style |= WS_VISIBLE;
    ASSERT_TRUE(dlg.CreateIndirect(&tpl));
    SIZE u = DialogBaseUnits(tpl.fontName, tpl.pointSize);
    // An 8-point sans font: a few pixels wide, a dozen or so high.
    EXPECT_GE(u.cx, 4);
    EXPECT_LE(u.cx, 9);
    EXPECT_GE(u.cy, 10);
    EXPECT_LE(u.cy, 18);
    RECT client, r{50, 5, 100, 19};
    dlg.GetClientRect(&client);
    // Horizontal dialog units convert as (dlu*cx+2)/4, with rounding. If cx were 6, the 200-unit
    // width would become (1200+2)/4 = 300 pixels.
    EXPECT_EQ(client.right, (200 * u.cx + 2) / 4);
    // Vertical units convert as (dlu*cy+4)/8. If cy were 13, 120 units would become (1560+4)/8 =
    // 195 pixels.
    EXPECT_EQ(client.bottom, (120 * u.cy + 4) / 8);
    // {50,5,100,19} is IDC_NAME's item (x 50, y 5, width 50, height 14) written as left, top,
    // right and bottom, converted here to pixels.
    dlg.MapDialogRect(&r);
    RECT actual;
    dlg.GetDlgItem(IDC_NAME)->GetWindowRect(&actual);
    dlg.ScreenToClient(&actual);
    EXPECT_EQ(actual, r);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_NAME), "Named");
    // BS_TYPEMASK keeps only the button-type bits of the style.
    EXPECT_EQ(dlg.GetDlgItem(IDC_R1)->GetStyle() & BS_TYPEMASK, BS_AUTORADIOBUTTON);
}

TEST_F(DialogTest, InitDialogBindsControlsAndExchangesData) {
    SampleDialog dlg(&tpl);
    tpl.style |= WS_VISIBLE;
    ASSERT_TRUE(dlg.CreateIndirect(&tpl));
    EXPECT_EQ(dlg.inits, 1);
    ASSERT_EQ(dlg.apply.GetSafeHwnd(), dlg.GetDlgItem(IDC_APPLY)->GetSafeHwnd());
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_CHECK), BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_R2), BST_CHECKED);
    // The bound object sees the input; the control's own behaviour still notifies the dialog.
    h.ClickId(dlg.GetSafeHwnd(), IDC_APPLY);
    EXPECT_EQ(dlg.apply.presses, 1);
    EXPECT_EQ(dlg.commands, std::vector<int>{IDC_APPLY});
    h.ClickId(dlg.GetSafeHwnd(), IDC_R3);
    h.ClickId(dlg.GetSafeHwnd(), IDC_CHECK);
    dlg.UpdateData(TRUE);
    // Clicking R3 makes the index 2, and clicking Check turns the initial 1 into 0.
    EXPECT_EQ(dlg.radio, 2);
    EXPECT_EQ(dlg.checked, 0);
}

TEST_F(DialogTest, TabAndArrowsNavigateAndMnemonicsAct) {
    SampleDialog dlg(&tpl);
    tpl.style |= WS_VISIBLE;
    ASSERT_TRUE(dlg.CreateIndirect(&tpl));
    auto focusId = [] { return GetDlgCtrlID(GetFocus()); };
    // The label has no tab stop, so the first tab stop gets the initial focus.
    EXPECT_EQ(focusId(), static_cast<int>(IDC_NAME));  // the first tab stop
    // Tab skips hidden, disabled and non-tab-stop controls; within the radio group only the
    // group's first button is a tab stop.
    std::vector<int> order;
    for (int i = 0; i < 6; ++i) {
        h.Key(VK_TAB);
        order.push_back(focusId());
    }
    // Six tab stops are reachable, so the sixth Tab comes back to IDC_NAME.
    EXPECT_EQ(order, (std::vector<int>{IDC_R1, IDC_CHECK, IDC_APPLY, IDOK, IDCANCEL, IDC_NAME}));
    // The second argument adds Shift, going backwards from IDC_NAME to IDCANCEL.
    h.Key(VK_TAB, true);
    EXPECT_EQ(focusId(), IDCANCEL);
    // Arrows move inside the radio group and choose the automatic radio buttons.
    SetFocus(dlg.GetDlgItem(IDC_R1)->GetSafeHwnd());
    h.Key(VK_DOWN);
    EXPECT_EQ(focusId(), static_cast<int>(IDC_R2));
    h.Key(VK_DOWN);
    EXPECT_EQ(focusId(), static_cast<int>(IDC_R3));
    // Moving into an automatic radio button with an arrow also checks it.
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_R3), BST_CHECKED);
    h.Key(VK_DOWN);  // wraps within the group
    EXPECT_EQ(focusId(), static_cast<int>(IDC_R1));
    // Mnemonics: a label gives the focus to what follows it; a check box is toggled.
    h.Key('N', false, false, true);
    EXPECT_EQ(focusId(), static_cast<int>(IDC_NAME));
    UINT before = dlg.IsDlgButtonChecked(IDC_CHECK);
    h.Key('C', false, false, true);
    EXPECT_EQ(focusId(), static_cast<int>(IDC_CHECK));
    EXPECT_NE(dlg.IsDlgButtonChecked(IDC_CHECK), before);
    dlg.commands.clear();
    // A push button's mnemonic presses it, which reaches OnCommand as IDC_APPLY.
    h.Key('A', false, false, true);
    EXPECT_EQ(dlg.commands, std::vector<int>{IDC_APPLY});
}

TEST_F(DialogTest, ModalDialogDisablesItsOwnerAndEndsWithEnterOrEscape) {
    CFrameWnd owner;
    ASSERT_TRUE(owner.Create(nullptr, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    // The owner is made the main window for the modal loops below.
    EventLoop::Instance().SetMainWindow(owner.GetSafeHwnd());
    struct Case {
        UINT key;
        INT_PTR result;
    };
    // Each case runs a full modal session with a new dialog and a new timer window.
    for (Case c : {Case{VK_RETURN, IDOK}, Case{VK_ESCAPE, IDCANCEL}}) {
        SampleDialog dlg(&tpl, &owner);
        bool ownerDisabledMeanwhile = false;
        // The user acts a moment after the dialog appears.
        struct Presser : CWnd {
            std::function<void()> act;
            void OnTimer(UINT_PTR id) override {
                // Killed first, so the action runs only once even if more loops dispatch timers.
                KillTimer(id);
                act();
            }
        } presser;
        // A hidden popup that exists only to receive WM_TIMER.
        ASSERT_TRUE(presser.CreateEx(0, nullptr, "", WS_POPUP, RECT{}, nullptr, 0));
        presser.act = [&] {
            ownerDisabledMeanwhile = !owner.IsWindowEnabled();
            // Enter on a push button presses that button; elsewhere it presses the default one.
            SetFocus(dlg.GetDlgItem(IDC_CHECK)->GetSafeHwnd());
            h.Key(c.key);
        };
        presser.SetTimer(1, 100);
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_TRUE(ownerDisabledMeanwhile);
        // DoModal enables the owner again on return and destroys the dialog window, leaving its
        // handle null.
        EXPECT_TRUE(owner.IsWindowEnabled());
        EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    }
}

// --- Property sheets ----------------------------------------------------------------------

DlgTemplate PageTemplate(const char* caption, UINT buttonId) {
    // A child template with DS_CONTROL, so it can be embedded in the sheet; it holds one push
    // button whose id and text come from the arguments.
    DlgTemplate t;
    t.style = WS_CHILD | DS_CONTROL;
    t.cx = 150;
    t.cy = 80;
    t.caption = caption;
    t.items = {{WC_BUTTON, buttonId, caption, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 10, 10, 60, 14}};
    return t;
}

class Page : public CPropertyPage {
public:
    explicit Page(const DlgTemplate* t) : CPropertyPage(t) {}
    // Counts each activation and keeps the base behaviour.
    BOOL OnSetActive() override {
        ++activations;
        return CPropertyPage::OnSetActive();
    }
    // Does not call the base; returning false keeps this page active.
    BOOL OnKillActive() override { return allowLeave; }
    int activations = 0;
    bool allowLeave = true;
};

class SheetTest : public DialogTest {
protected:
    // Members are set up in declaration order, so the templates exist before the pages take their
    // addresses.
    DlgTemplate t1 = PageTemplate("One", 201), t2 = PageTemplate("Two", 202), t3 = PageTemplate("Three", 203);
    Page p1{&t1}, p2{&t2}, p3{&t3};
    CPropertySheet sheet{"Sheet"};
    void SetUp() override {
        sheet.AddPage(&p1);
        sheet.AddPage(&p2);
        sheet.AddPage(&p3);
        // Creates the sheet modeless, after all three pages have been added.
        ASSERT_TRUE(sheet.Create());
        h.Pump();
    }
    // Clicks 4 pixels inside the item's rectangle, in the tab control's own coordinates.
    void ClickTab(int index) {
        RECT r;
        sheet.GetTabControl()->GetItemRect(index, &r);
        h.Click(sheet.GetTabControl()->GetSafeHwnd(), POINT{r.left + 4, r.top + 4});
    }
};

TEST_F(SheetTest, PagesAreCreatedWhenFirstShownAndSwitchByTab) {
    EXPECT_TRUE(sheet.IsWindowVisible());
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_NE(p1.GetSafeHwnd(), nullptr);
    // Only the active page has a window; p2 gets one when it is first shown.
    EXPECT_EQ(p2.GetSafeHwnd(), nullptr);
    EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 3);
    ClickTab(1);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_TRUE(p2.IsWindowVisible());
    EXPECT_FALSE(p1.IsWindowVisible());
    EXPECT_EQ(p2.activations, 1);
    // The page lies in the tab's display area, above the tab control.
    RECT page, tab;
    p2.GetWindowRect(&page);
    sheet.GetTabControl()->GetWindowRect(&tab);
    EXPECT_GT(page.top, tab.top);
    EXPECT_LT(page.bottom, tab.bottom);
    POINT inside{page.left + 2, page.top + 2};
    HWND under = WindowFromPoint(inside);
    // The point may land on the page itself or on one of its controls.
    EXPECT_TRUE(under == p2.GetSafeHwnd() || IsChild(p2.GetSafeHwnd(), under));
    // Ctrl+Tab goes on to the next page.
    SetFocus(p2.GetDlgItem(202)->GetSafeHwnd());
    // The third argument adds Ctrl; Ctrl+Tab from a control on page 2 moves on to index 2.
    h.Key(VK_TAB, false, true);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
}

TEST_F(SheetTest, APageThatRefusesToLeaveStaysActive) {
    p1.allowLeave = false;
    ClickTab(2);
    // The refused click changes neither the sheet's active page nor the tab control's selection.
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.GetTabControl()->GetCurSel(), 0);
    EXPECT_FALSE(sheet.SetActivePage(1));
    p1.allowLeave = true;
    EXPECT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(sheet.GetTabControl()->GetCurSel(), 1);
}

TEST_F(SheetTest, StandardButtonsExistAndMayBeRemoved) {
    for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW}) ASSERT_NE(sheet.GetDlgItem(id), nullptr) << id;
    // Apply starts disabled.
    EXPECT_FALSE(sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
    sheet.GetDlgItem(IDOK)->DestroyWindow();
    EXPECT_EQ(sheet.GetDlgItem(IDOK), nullptr);
    // Closing a modeless sheet destroys it.
    HWND hwnd = sheet.GetSafeHwnd();
    sheet.SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
}  // namespace qm::ui
