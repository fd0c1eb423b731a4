// The standard controls driven through the harness: their data, keyboard and notifications.

#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/UiHarness.h"
#include "platform/ui/CommonControls.h"

namespace qm::ui {
namespace {

// One recorded notification: the message, the sending control's id, the notification or scroll
// code, and for scroll messages the position from the high word of wParam; other messages store 0
// in pos.
struct Note {
    UINT msg;
    int id;
    UINT code;
    int pos;
};

// A top-level window that records its controls' notifications.
class Host : public CWnd {
public:
    // Records WM_COMMAND (id from the low word, code from the high word), WM_NOTIFY (id and code
    // from the NMHDR) and WM_HSCROLL/WM_VSCROLL (id of the control in lParam, code from the low
    // word, position from the high word cast to short so a negative position keeps its sign). Then
    // it hands the message to CWnd::WindowProc. The one early return is for TCN_SELCHANGING, whose
    // result is vetoTabChange, so TRUE makes the tab control refuse the change.
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_COMMAND) notes.push_back({msg, LOWORD(w), HIWORD(w), 0});
        if (msg == WM_NOTIFY) {
            auto* hdr = reinterpret_cast<NMHDR*>(l);
            notes.push_back({msg, static_cast<int>(hdr->idFrom), hdr->code, 0});
            if (hdr->code == TCN_SELCHANGING) return vetoTabChange;
        }
        if (msg == WM_HSCROLL || msg == WM_VSCROLL)
            notes.push_back({msg, ::GetDlgCtrlID(reinterpret_cast<HWND>(l)), LOWORD(w), static_cast<short>(HIWORD(w))});
        return CWnd::WindowProc(msg, w, l);
    }
    // Kept in arrival order; tests clear it before the action they check, so notes[0] is that
    // action's first notification.
    std::vector<Note> notes;
    BOOL vetoTabChange = FALSE;
};

class ControlsTest : public ::testing::Test {
protected:
    // The host is a visible 400x300 popup at the origin; the status bar test depends on exactly
    // these numbers. Pumping lets creation messages finish before any control exists.
    void SetUp() override {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "Host", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
        h.Pump();
    }
    // Creates a visible child of host at r, in host client coordinates, with the given id. It
    // pumps and then clears notes so that notifications sent during creation are not counted by
    // the test. The handle is returned even if creation failed, after the EXPECT records it.
    HWND Make(const char* cls, const char* text, DWORD style, RECT r, int id) {
        HWND w = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.Width(), r.Height(),
                                host.GetSafeHwnd(), static_cast<UINT_PTR>(id));
        EXPECT_NE(w, nullptr);
        h.Pump();
        host.notes.clear();
        return w;
    }
    // Keeps only the code field of the notes for msg, in order; after one click on a push button
    // it yields {BN_CLICKED}.
    std::vector<UINT> Codes(UINT msg) const {
        std::vector<UINT> out;
        for (const Note& n : host.notes)
            if (n.msg == msg) out.push_back(n.code);
        return out;
    }

    UiHarness h;
    Host host;
};

TEST_F(ControlsTest, PushButtonClicksOnlyWhenReleasedInsideAndEnabled) {
    HWND b = Make(WC_BUTTON, "Go", BS_PUSHBUTTON | WS_TABSTOP, RECT{10, 10, 90, 35}, 100);
    // The click also moves the focus to the button, which the VK_SPACE step below relies on.
    h.Click(b, POINT{40, 12});
    EXPECT_EQ(Codes(WM_COMMAND), std::vector<UINT>{BN_CLICKED});
    EXPECT_EQ(host.notes[0].id, 100);
    EXPECT_EQ(GetFocus(), b);
    host.notes.clear();
    // Pressed, dragged out, released outside: no click; the button shows pushed meanwhile.
    h.Press(b, POINT{40, 12});
    EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    // While the button holds the press, moving the pointer off it clears the pushed look.
    h.MoveTo(host.GetSafeHwnd(), POINT{200, 200});
    EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    // Releasing over the host rather than the button produces no BN_CLICKED.
    h.Release(host.GetSafeHwnd(), POINT{200, 200});
    EXPECT_TRUE(Codes(WM_COMMAND).empty());
    // The space bar clicks the focused button.
    h.Key(VK_SPACE);
    EXPECT_EQ(Codes(WM_COMMAND), std::vector<UINT>{BN_CLICKED});
    host.notes.clear();
    // A disabled button ignores the mouse, so this click notifies nothing.
    EnableWindow(b, FALSE);
    h.Click(b, POINT{40, 12});
    EXPECT_TRUE(Codes(WM_COMMAND).empty());
}

TEST_F(ControlsTest, CheckBoxesAndRadioGroupsKeepTheirStates) {
    HWND check = Make(WC_BUTTON, "Check", BS_AUTOCHECKBOX, RECT{10, 10, 100, 30}, 1);
    HWND manual = Make(WC_BUTTON, "Manual", BS_CHECKBOX, RECT{10, 40, 100, 60}, 2);
    HWND r1 = Make(WC_BUTTON, "One", BS_AUTORADIOBUTTON | WS_GROUP, RECT{110, 10, 200, 30}, 11);
    HWND r2 = Make(WC_BUTTON, "Two", BS_AUTORADIOBUTTON, RECT{110, 40, 200, 60}, 12);
    HWND r3 = Make(WC_BUTTON, "Three", BS_AUTORADIOBUTTON, RECT{110, 70, 200, 90}, 13);
    HWND other = Make(WC_BUTTON, "Other group", BS_AUTORADIOBUTTON | WS_GROUP, RECT{110, 100, 200, 120}, 14);
    // This button starts its own group with WS_GROUP, so clicks on r1 to r3 below must not clear
    // it.
    SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);

    h.Click(check, POINT{5, 10});
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    h.Click(check, POINT{5, 10});
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
    // A plain check box only notifies; its owner decides.
    h.Click(manual, POINT{5, 10});
    EXPECT_EQ(SendMessage(manual, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
    // Three notifications: two from check and one from manual, which notified even though its
    // state did not change.
    EXPECT_EQ(Codes(WM_COMMAND).size(), 3u);

    // Auto radio buttons clear their siblings from the WS_GROUP button r1 up to the next WS_GROUP
    // button, so after r2 and then r3 only r3 is checked.
    h.Click(r2, POINT{5, 10});
    h.Click(r3, POINT{5, 10});
    EXPECT_EQ(SendMessage(r1, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(r2, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(r3, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));  // another group
    // The dialog manager reads this code to treat the button as part of a radio group for arrow
    // keys.
    EXPECT_EQ(SendMessage(r1, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON, static_cast<LRESULT>(DLGC_RADIOBUTTON));
}

TEST_F(ControlsTest, NotifyButtonsReportDoubleClicksAndFocus) {
    HWND b = Make(WC_BUTTON, "N", BS_PUSHBUTTON | BS_NOTIFY, RECT{10, 10, 90, 35}, 7);
    h.DoubleClick(b, POINT{10, 10});
    // The first press focuses the button (BN_SETFOCUS) and its release clicks; the second press
    // reports BN_DOUBLECLICKED and its release clicks again.
    EXPECT_EQ(Codes(WM_COMMAND), (std::vector<UINT>{BN_SETFOCUS, BN_CLICKED, BN_DOUBLECLICKED, BN_CLICKED}));
    CBitmap a(4, 4), c(5, 5);
    // BM_SETIMAGE returns the previous image: 0 the first time, then &a. The images are passed as
    // CBitmap object pointers.
    EXPECT_EQ(SendMessage(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(&a)), 0);
    EXPECT_EQ(SendMessage(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(&c)), reinterpret_cast<LRESULT>(&a));
    EXPECT_EQ(SendMessage(b, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(&c));
}

TEST_F(ControlsTest, StaticsPassClicksThroughUnlessTheyNotify) {
    HWND plain = Make(WC_STATIC, "&Label", SS_LEFT, RECT{10, 10, 100, 30}, 20);
    HWND notify = Make(WC_STATIC, "Click me", SS_NOTIFY | SS_CENTER, RECT{10, 40, 100, 60}, 21);
    // (20,20) lies inside plain's rectangle, yet the host is found there, because a static without
    // SS_NOTIFY takes no part in hit testing.
    EXPECT_EQ(ChildWindowFromPoint(host.GetSafeHwnd(), POINT{20, 20}), host.GetSafeHwnd());
    (void)plain;
    h.Click(notify, POINT{10, 10});
    ASSERT_EQ(Codes(WM_COMMAND), std::vector<UINT>{STN_CLICKED});
    EXPECT_EQ(host.notes[0].id, 21);
    HWND image = Make(WC_STATIC, "", SS_BITMAP, RECT{10, 70, 50, 110}, 22);
    CBitmap bmp(8, 8, RGB(255, 0, 0));
    // The static keeps the pointer it is given; GetImage returns the same address, and after the
    // pump the red bitmap shows at (3,3).
    SendMessage(image, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(&bmp));
    EXPECT_EQ(SendMessage(image, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(&bmp));
    h.Pump();
    EXPECT_EQ(h.Pixel(image, POINT{3, 3}), RGB(255, 0, 0));
}

TEST_F(ControlsTest, TrackbarKeepsRangePositionAndTicks) {
    HWND t = Make(TRACKBAR_CLASS, "", TBS_AUTOTICKS | WS_TABSTOP, RECT{10, 10, 230, 50}, 30);
    CSliderCtrl s;
    ASSERT_TRUE(s.SubclassWindow(t));
    // Defaults: range 0..100 and a page of 20.
    EXPECT_EQ(s.GetRangeMin(), 0);
    EXPECT_EQ(s.GetRangeMax(), 100);
    EXPECT_EQ(s.GetPageSize(), 20);
    s.SetRange(0, 10);
    s.SetPos(42);
    // 42 is past the new maximum, so the position becomes 10.
    EXPECT_EQ(s.GetPos(), 10);  // clamped to the range
    // With TBS_AUTOTICKS on 0..10 there are 11 ticks: the two ends plus the nine interior ones
    // 1..9, which are the ones the tic array holds (tics[0]=1, tics[8]=9).
    EXPECT_EQ(s.GetNumTics(), 11u);
    DWORD* tics = s.GetTicArray();
    ASSERT_NE(tics, nullptr);
    EXPECT_EQ(tics[0], 1u);
    EXPECT_EQ(tics[8], 9u);
    s.ModifyStyle(0, TBS_NOTICKS);
    EXPECT_EQ(s.GetNumTics(), 0u);
    // The first argument is removed and the second is added, so this swaps TBS_NOTICKS for
    // TBS_ENABLESELRANGE.
    s.ModifyStyle(TBS_NOTICKS, TBS_ENABLESELRANGE);
    EXPECT_TRUE(s.GetStyle() & TBS_ENABLESELRANGE);
    s.SetSelection(2, 7);
    int a, b;
    s.GetSelection(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 7);
    // Detaches the wrapper before it goes out of scope; the window itself stays, as a child of
    // host.
    s.UnsubclassWindow();
}

TEST_F(ControlsTest, TrackbarKeyboardAndMouseNotifyTheParent) {
    HWND t = Make(TRACKBAR_CLASS, "", WS_TABSTOP, RECT{10, 10, 230, 50}, 31);
    SetFocus(t);
    host.notes.clear();
    h.Key(VK_RIGHT);
    h.Key(VK_NEXT);
    h.Key(VK_END);
    // Each key reports its own code and then TB_ENDTRACK. VK_END moves to the default maximum,
    // 100.
    std::vector<UINT> want{TB_LINEDOWN, TB_ENDTRACK, TB_PAGEDOWN, TB_ENDTRACK, TB_BOTTOM, TB_ENDTRACK};
    EXPECT_EQ(Codes(WM_HSCROLL), want);
    EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), 100);
    h.Key(VK_HOME);
    EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), 0);

    // Dragging the thumb tracks, then reports the final position.
    RECT thumb, channel;
    SendMessage(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    SendMessage(t, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    POINT grab{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    host.notes.clear();
    // Dragging by half the travel from position 0 on 0..100 should land near 50. EXPECT_NEAR
    // allows 1 for pixel rounding.
    int travel = channel.Width() - 4;  // the thumb centre's travel
    h.Drag(t, grab, POINT{grab.x + travel / 2, grab.y});
    auto codes = Codes(WM_HSCROLL);
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), TB_THUMBTRACK);
    EXPECT_EQ(codes[codes.size() - 2], TB_THUMBPOSITION);
    EXPECT_EQ(codes.back(), TB_ENDTRACK);
    EXPECT_NEAR(SendMessage(t, TBM_GETPOS, 0, 0), 50, 1);
    // The TB_THUMBPOSITION note, second to last, carries the final position in its pos field.
    EXPECT_EQ(host.notes[host.notes.size() - 2].pos, SendMessage(t, TBM_GETPOS, 0, 0));

    // A click on the channel beside the thumb moves it by a page.
    host.notes.clear();
    // Near the right end of the channel and right of the thumb, which sits near 50, so the click
    // pages down by one page rather than jumping to the spot.
    h.Click(t, POINT{channel.right - 2, grab.y});
    EXPECT_EQ(Codes(WM_HSCROLL), (std::vector<UINT>{TB_PAGEDOWN, TB_ENDTRACK}));
}

TEST_F(ControlsTest, VerticalTrackbarHasItsMinimumAtTheTopAndReportsAHorizontalChannel) {
    HWND t = Make(TRACKBAR_CLASS, "", TBS_VERT | TBS_BOTH, RECT{10, 10, 50, 210}, 32);
    RECT top, bottom, channel;
    SendMessage(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&top));
    // Moving to 100, the default maximum, shifts the thumb downward, so the minimum lies at the
    // top.
    SendMessage(t, TBM_SETPOS, TRUE, 100);
    SendMessage(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&bottom));
    EXPECT_LT(top.top, bottom.top);
    EXPECT_GT(bottom.Height(), 0);
    EXPECT_LT(bottom.Height(), bottom.Width());  // the thumb lies across the channel
    SendMessage(t, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    EXPECT_GT(channel.Width(), channel.Height());  // reported as if horizontal
    SetFocus(t);
    host.notes.clear();
    h.Key(VK_UP);
    EXPECT_EQ(Codes(WM_VSCROLL), (std::vector<UINT>{TB_LINEUP, TB_ENDTRACK}));
    // Up from 100 lowers the value by one line, and a vertical trackbar reports it through
    // WM_VSCROLL.
    EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), 99);
}

TEST_F(ControlsTest, TabSelectionChangesUnlessTheParentVetoes) {
    HWND t = Make(WC_TABCONTROL, "", WS_TABSTOP, RECT{10, 10, 390, 200}, 40);
    CTabCtrl tab;
    ASSERT_TRUE(tab.SubclassWindow(t));
    tab.InsertItem(0, "First");
    tab.InsertItem(1, "Second");
    tab.InsertItem(2, "Third");
    EXPECT_EQ(tab.GetItemCount(), 3);
    EXPECT_EQ(tab.GetCurSel(), 0);
    RECT second;
    ASSERT_TRUE(tab.GetItemRect(1, &second));
    TCHITTESTINFO hit;
    hit.pt = POINT{second.left + 3, second.top + 3};
    EXPECT_EQ(tab.HitTest(&hit), 1);
    hit.pt = POINT{300, 150};
    // (300,150) is in the display area below the tabs, where no item is hit.
    EXPECT_EQ(tab.HitTest(&hit), -1);
    host.notes.clear();
    // The click also gives the tab control the focus, so the VK_RIGHT below goes to it.
    h.Click(t, POINT{second.left + 3, second.top + 3});
    EXPECT_EQ(Codes(WM_NOTIFY), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    EXPECT_EQ(tab.GetCurSel(), 1);
    host.vetoTabChange = TRUE;
    host.notes.clear();
    h.Key(VK_RIGHT);
    // The host returned vetoTabChange for TCN_SELCHANGING, so no TCN_SELCHANGE follows and the
    // selection stays at 1.
    EXPECT_EQ(Codes(WM_NOTIFY), std::vector<UINT>{TCN_SELCHANGING});
    EXPECT_EQ(tab.GetCurSel(), 1);
    host.notes.clear();
    // SetCurSel returns the previous selection, 1, and bypasses the parent's veto.
    EXPECT_EQ(tab.SetCurSel(2), 1);  // the program's own change notifies nobody
    EXPECT_TRUE(host.notes.empty());
    char text[16];
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.pszText = text;
    // cchTextMax is the buffer size in chars; the text is copied into text.
    item.cchTextMax = sizeof text;
    ASSERT_TRUE(tab.GetItem(2, &item));
    EXPECT_STREQ(text, "Third");
    tab.UnsubclassWindow();
}

TEST_F(ControlsTest, StatusBarKeepsPartsAndSitsAtTheBottom) {
    // Created with an empty rectangle: the bar sizes itself to the bottom of its parent at full
    // width.
    HWND s = Make(STATUSCLASSNAME, "", 0, RECT{0, 0, 0, 0}, 0xE801);
    CStatusBarCtrl bar;
    ASSERT_TRUE(bar.SubclassWindow(s));
    RECT r;
    bar.GetWindowRect(&r);
    // With the host at the origin, the screen rectangle matches the host's 400x300 client area.
    EXPECT_EQ(r.bottom, 300);
    EXPECT_EQ(r.Width(), 400);
    // Right edges of the parts; -1 extends the last part to the bar's right edge, which is why
    // part 2 ends at 400.
    const int edges[] = {120, 250, -1};
    ASSERT_TRUE(bar.SetParts(3, edges));
    int back[3] = {};
    EXPECT_EQ(bar.GetParts(3, back), 3);
    EXPECT_EQ(back[1], 250);
    bar.SetText("Ready", 0, 0);
    bar.SetText("Mixer", 2, 0);
    EXPECT_EQ(bar.GetText(0), "Ready");
    EXPECT_EQ(bar.GetText(2), "Mixer");
    RECT part;
    ASSERT_TRUE(bar.GetRect(2, &part));
    EXPECT_EQ(part.right, 400);
    // The parent grows: the bar follows when the parent passes its WM_SIZE on.
    host.MoveWindow(0, 0, 500, 350);
    bar.SendMessage(WM_SIZE, 0, MAKELPARAM(500, 350));
    bar.GetWindowRect(&r);
    EXPECT_EQ(r.bottom, 350);
    EXPECT_EQ(r.Width(), 500);
    bar.UnsubclassWindow();
}

TEST_F(ControlsTest, ControlsPaintTheirStateIntoTheBackingStore) {
    HWND push = Make(WC_BUTTON, "", BS_PUSHBUTTON, RECT{10, 10, 90, 40}, 1);
    HWND check = Make(WC_BUTTON, "", BS_AUTOCHECKBOX, RECT{10, 50, 90, 70}, 2);
    h.Pump();
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Pixels are read from the backing store in control coordinates. The centre shows the face
    // colour, (1,1) the light top-left edge, and (78,28) in the 80x30 button the dark bottom-right
    // edge.
    EXPECT_EQ(h.Pixel(push, POINT{40, 15}), face);
    EXPECT_EQ(h.Pixel(push, POINT{1, 1}), GetSysColor(COLOR_BTNHIGHLIGHT));  // raised edge, light top-left
    EXPECT_EQ(h.Pixel(push, POINT{78, 28}), GetSysColor(COLOR_BTNSHADOW));
    int dark = 0;
    // Counts text-colour pixels in the 14x20 box at the check box's left, where the box and its
    // mark are drawn.
    auto countDark = [&] {
        int n = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 14; ++x) n += h.Pixel(check, POINT{x, y}) == GetSysColor(COLOR_BTNTEXT);
        return n;
    };
    dark = countDark();
    h.Click(check, POINT{5, 10});
    // The click checks the box, so more than five further pixels must turn dark.
    EXPECT_GT(countDark(), dark + 5);  // the check mark appeared
}

}  // namespace
}  // namespace qm::ui
