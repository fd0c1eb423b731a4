// The window tree through the headless harness: geometry, hit testing, input routing, focus,
// capture and the paint cycle.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/backend/UiHarness.h"
#include "platform/gfx/Bitmap.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowClass.h"

namespace qm::ui {
namespace {

// One message as a Probe saw it, tagged with the probe's name so tests can check which window got
// it.
struct Event {
    std::string window;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A window that logs what it receives into a shared log and paints by recording its update box. It
// can also be told to drop key-downs, or to eat one message kind in PreTranslateMessage.
class Probe : public CWnd {
public:
    Probe(std::string name, std::vector<Event>* log) : m_name(std::move(name)), m_log(log) {}
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        // Hit-test, cursor and text queries are left out because the harness issues them on every
        // pointer move; logging them would bury the messages the tests count.
        if (msg != WM_NCHITTEST && msg != WM_SETCURSOR && msg != WM_GETTEXT) m_log->push_back({m_name, msg, w, l});
        if (msg == WM_PAINT) {
            PAINTSTRUCT ps;
            // BeginPaint fills rcPaint with the dirty box in this window's client coordinates.
            // EndPaint validates it, so the same area is not painted again.
            BeginPaint(&ps);
            lastPaint = ps.rcPaint;
            EndPaint(&ps);
            return 0;
        }
        // Returning 0 without default handling keeps the key-down from going any further.
        if (swallowKeys && msg == WM_KEYDOWN) return 0;
        return CWnd::WindowProc(msg, w, l);
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        // Zero turns eating off. Otherwise a true return stops the matching message before it is
        // dispatched.
        return preTranslateEats && msg->message == preTranslateEats;
    }
    RECT lastPaint{};
    bool swallowKeys = false;
    UINT preTranslateEats = 0;

private:
    std::string m_name;
    std::vector<Event>* m_log;
};

class TreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The class gives its windows double clicks and a cross cursor. Only a is created with it;
        // b's null class has no CS_DBLCLKS, which the double-click test relies on.
        WindowClassInfo dbl;
        dbl.name = "ProbeDbl";
        dbl.style = CS_DBLCLKS;
        dbl.cursor = IDC_CROSS;
        RegisterWindowClass(dbl);
        // top spans screen (100,50)-(400,250) and has no frame, so its client origin is (100,50).
        // a and b overlap inside top, and inner sits in a's client area, which starts 2 pixels in
        // because of a's client edge.
        ASSERT_TRUE(top.CreateEx(0, nullptr, "Top", WS_POPUP, RECT{100, 50, 400, 250}, nullptr, 0));
        ASSERT_TRUE(a.CreateEx(WS_EX_CLIENTEDGE, "ProbeDbl", "A", WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 60}, &top, 1));
        ASSERT_TRUE(b.CreateEx(0, nullptr, "B", WS_CHILD | WS_VISIBLE, RECT{80, 40, 180, 90}, &top, 2));
        ASSERT_TRUE(inner.CreateEx(0, nullptr, "inner", WS_CHILD | WS_VISIBLE, RECT{5, 5, 25, 25}, &a, 3));
        // top is created without WS_VISIBLE, so its children cannot be seen until it is shown
        // here.
        top.ShowWindow(SW_SHOW);
        // Pump delivers the creation, show and first paint messages. Clearing the log afterwards
        // gives every test an empty log.
        h.Pump();
        log.clear();
    }

    // All logged events of one message, in arrival order.
    std::vector<Event> Of(UINT msg) const {
        std::vector<Event> out;
        std::copy_if(log.begin(), log.end(), std::back_inserter(out), [&](const Event& e) { return e.msg == msg; });
        return out;
    }
    std::vector<std::string> Names(UINT msg) const {
        std::vector<std::string> out;
        for (const Event& e : Of(msg)) out.push_back(e.window);
        return out;
    }

    UiHarness h;
    std::vector<Event> log;
    // Declared after h and log so they are destroyed first, while the log their windows write to
    // during destruction still exists.
    Probe top{"top", &log}, a{"a", &log}, b{"b", &log}, inner{"inner", &log};
};

TEST_F(TreeTest, GeometryMapsBetweenClientWindowAndScreen) {
    RECT r;
    a.GetClientRect(&r);
    // a's window is 100 by 50, and losing 2 pixels on each side leaves 96 by 46.
    EXPECT_EQ(r, (RECT{0, 0, 96, 46}));  // the client edge takes 2 pixels a side
    a.GetWindowRect(&r);
    // top's origin (100,50) plus a's position (10,10).
    EXPECT_EQ(r, (RECT{110, 60, 210, 110}));
    inner.GetWindowRect(&r);
    // a's client origin (112,62) plus inner's offset (5,5).
    EXPECT_EQ(r, (RECT{117, 67, 137, 87}));
    POINT p{0, 0};
    inner.ClientToScreen(&p);
    EXPECT_EQ(p, (POINT{117, 67}));
    inner.ScreenToClient(&p);
    EXPECT_EQ(p, (POINT{0, 0}));
    POINT q{1, 1};
    MapWindowPoints(inner.GetSafeHwnd(), b.GetSafeHwnd(), &q, 1);
    // inner's client point (1,1) is screen (118,68), and b's client origin is (180,90), giving
    // (-62,-22). That is written here as inner's offset 17 in top minus b's offset (80,40).
    EXPECT_EQ(q, (POINT{1 + 17 - 80, 1 + 17 - 40}));
}

TEST_F(TreeTest, HitTestingFollowsZOrderVisibilityAndNesting) {
    HWND t = top.GetSafeHwnd();
    // a and b overlap at (90, 50): a was created first, so it is on top.
    EXPECT_EQ(ChildWindowFromPoint(t, POINT{90, 50}), a.GetSafeHwnd());
    // (20,20) falls in a at a's client point (8,8), which is inside inner's (5,5)-(25,25), so the
    // deepest window is returned.
    EXPECT_EQ(ChildWindowFromPoint(t, POINT{20, 20}), inner.GetSafeHwnd());
    // a's client area starts at (12,12) in top, so (11,11) lands on a's edge and returns a itself.
    EXPECT_EQ(ChildWindowFromPoint(t, POINT{11, 11}), a.GetSafeHwnd());  // on a's border
    // Inside top but in no child, so top itself is returned.
    EXPECT_EQ(ChildWindowFromPoint(t, POINT{250, 150}), t);
    // x=400 lies past top's 300-pixel width, so no window is found.
    EXPECT_EQ(ChildWindowFromPoint(t, POINT{400, 10}), nullptr);
    // A null insert-after with no move or size raises b above its siblings, and GW_CHILD then
    // returns the topmost child.
    b.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // to the top
    EXPECT_EQ(ChildWindowFromPoint(t, POINT{90, 50}), b.GetSafeHwnd());
    EXPECT_EQ(GetWindow(t, GW_CHILD), b.GetSafeHwnd());
    b.ShowWindow(SW_HIDE);
    // A hidden window takes no hits, so a answers again.
    EXPECT_EQ(ChildWindowFromPoint(t, POINT{90, 50}), a.GetSafeHwnd());
    // Screen (120,70) is top's client point (20,20), which reaches inner as above.
    EXPECT_EQ(WindowFromPoint(POINT{100 + 20, 50 + 20}), inner.GetSafeHwnd());
}

TEST_F(TreeTest, MouseGoesToTheWindowUnderThePointerInItsClientCoordinates) {
    // (150,70) is below a (y 10..60) but inside b (80..180, 40..90). b has no edge, so its client
    // point is (70,30).
    h.Click(top.GetSafeHwnd(), POINT{150, 70});
    auto downs = Of(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].window, "b");
    EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 70);
    EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 30);
    EXPECT_EQ(downs[0].wParam, MK_LBUTTON);
    EXPECT_EQ(Names(WM_LBUTTONUP), std::vector<std::string>{"b"});
    // The class cursor of the window under the pointer is shown.
    h.MoveTo(a.GetSafeHwnd(), POINT{60, 30});
    // a's class was registered with IDC_CROSS.
    EXPECT_EQ(h.Backend().Cursor(), IDC_CROSS);
}

TEST_F(TreeTest, DisabledWindowsTakeNoInput) {
    b.EnableWindow(FALSE);
    h.Click(b.GetSafeHwnd(), POINT{60, 30});
    EXPECT_TRUE(Of(WM_LBUTTONDOWN).empty());
    // inner itself stays enabled; its disabled ancestor alone keeps the click from it.
    top.EnableWindow(FALSE);  // a disabled top-level window blocks its children too
    h.Click(inner.GetSafeHwnd(), POINT{5, 5});
    EXPECT_TRUE(Of(WM_LBUTTONDOWN).empty());
    top.EnableWindow(TRUE);
    h.Click(inner.GetSafeHwnd(), POINT{5, 5});
    EXPECT_EQ(Names(WM_LBUTTONDOWN), std::vector<std::string>{"inner"});
}

TEST_F(TreeTest, CaptureReceivesTheMouseOutsideItsArea) {
    // The button goes down before the capture is taken, so the later moves carry MK_LBUTTON.
    h.Press(b.GetSafeHwnd(), POINT{10, 10});
    b.SetCapture();
    h.MoveTo(top.GetSafeHwnd(), POINT{5, 5});
    auto moves = Of(WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().window, "b");
    // b's client origin is at x=80 in top, so top's x=5 becomes -75.
    EXPECT_EQ(GET_X_LPARAM(moves.back().lParam), 5 - 80);  // negative: left of b
    EXPECT_EQ(moves.back().wParam & MK_LBUTTON, MK_LBUTTON);
    h.Release(top.GetSafeHwnd(), POINT{5, 5});
    EXPECT_EQ(Names(WM_LBUTTONUP), std::vector<std::string>{"b"});
    // Losing the capture sends WM_CAPTURECHANGED to the window that held it.
    ReleaseCapture();
    EXPECT_EQ(Names(WM_CAPTURECHANGED), std::vector<std::string>{"b"});
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(TreeTest, DoubleClicksNeedTheClassStyleAndTheTimeLimit) {
    // With CS_DBLCLKS, the second press of a double click arrives as WM_LBUTTONDBLCLK in place of
    // a second WM_LBUTTONDOWN.
    h.DoubleClick(a.GetSafeHwnd(), POINT{60, 30});
    EXPECT_EQ(Of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(Of(WM_LBUTTONDBLCLK).size(), 1u);
    log.clear();
    // Moving the clock on keeps the earlier double click from pairing with the next click.
    h.Advance(1000);
    h.Click(a.GetSafeHwnd(), POINT{60, 30});
    // Waiting longer than the double-click time makes the second click a fresh press.
    h.Advance(GetDoubleClickTime() + 100);
    h.Click(a.GetSafeHwnd(), POINT{60, 30});
    EXPECT_EQ(Of(WM_LBUTTONDOWN).size(), 2u);
    EXPECT_TRUE(Of(WM_LBUTTONDBLCLK).empty());
    log.clear();
    // The timing matches the first double click, but without the class style both presses arrive
    // as WM_LBUTTONDOWN.
    h.DoubleClick(b.GetSafeHwnd(), POINT{60, 30});  // b's class has no CS_DBLCLKS
    EXPECT_EQ(Of(WM_LBUTTONDOWN).size(), 2u);
    EXPECT_TRUE(Of(WM_LBUTTONDBLCLK).empty());
}

TEST_F(TreeTest, FocusMovesWithKillThenSetAndKeysFollowIt) {
    a.SetFocus();
    log.clear();
    b.SetFocus();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].window, "a");
    EXPECT_EQ(log[0].msg, WM_KILLFOCUS);
    // WM_KILLFOCUS carries the window gaining focus in wParam, and it is delivered before
    // WM_SETFOCUS.
    EXPECT_EQ(reinterpret_cast<HWND>(log[0].wParam), b.GetSafeHwnd());
    EXPECT_EQ(log[1].window, "b");
    EXPECT_EQ(log[1].msg, WM_SETFOCUS);
    h.Key('X');
    EXPECT_EQ(Names(WM_KEYDOWN), std::vector<std::string>{"b"});
    // Without shift, the letter key produces the lowercase character.
    EXPECT_EQ(Of(WM_CHAR).at(0).wParam, static_cast<WPARAM>('x'));
    // With the fourth flag set, the character arrives as WM_SYSCHAR.
    h.Key('F', false, false, true);
    EXPECT_EQ(Of(WM_SYSCHAR).at(0).wParam, static_cast<WPARAM>('f'));
    // Disabling or hiding the focused window takes the focus away from it.
    b.EnableWindow(FALSE);
    EXPECT_EQ(GetFocus(), nullptr);
    a.SetFocus();
    a.ShowWindow(SW_HIDE);
    // The test checks only that a lost the focus, not where the focus went.
    EXPECT_NE(GetFocus(), a.GetSafeHwnd());
}

TEST_F(TreeTest, PreTranslateMessageOfAnAncestorCanSwallowInput) {
    b.SetFocus();
    // top does not have the focus, yet its PreTranslateMessage is still asked about keys aimed at
    // its descendant b.
    top.preTranslateEats = WM_KEYDOWN;
    h.Key(VK_TAB);
    EXPECT_TRUE(Of(WM_KEYDOWN).empty());
    // Only key-downs are eaten, so the key-up still reaches b.
    EXPECT_EQ(Names(WM_KEYUP), std::vector<std::string>{"b"});
}

TEST_F(TreeTest, PaintRunsParentsFirstClippedToTheDirtyArea) {
    // inner covers (17,17)-(37,37) in top's client area and (5,5)-(25,25) in a's.
    inner.Invalidate();
    h.Pump();
    // Only the windows that meet the dirty box are painted, each clipped to it: b lies elsewhere.
    EXPECT_EQ(Names(WM_PAINT), (std::vector<std::string>{"top", "a", "inner"}));
    // Only a was created with WS_EX_CLIENTEDGE.
    EXPECT_EQ(Names(WM_NCPAINT), std::vector<std::string>{"a"});  // only a has a frame
    EXPECT_EQ(inner.lastPaint, (RECT{0, 0, 20, 20}));
    EXPECT_EQ(a.lastPaint, (RECT{5, 5, 25, 25}));
    EXPECT_EQ(top.lastPaint, (RECT{17, 17, 37, 37}));
}

TEST_F(TreeTest, InvalidationsMergeIntoOnePassAndNoEraseIsHonoured) {
    // The pass counter is global and may already be non-zero, so the test compares the difference.
    std::uint64_t before = PaintPassCount();
    b.Invalidate(FALSE);
    b.Invalidate(FALSE);
    inner.Invalidate(FALSE);
    h.Pump();
    // Three invalidations made before a single Pump give a single paint pass.
    EXPECT_EQ(PaintPassCount() - before, 1u);
    // Siblings bottom to top: b lies under a, which was created first.
    EXPECT_EQ(Names(WM_PAINT), (std::vector<std::string>{"top", "b", "a", "inner"}));
    // b and inner asked for no erase; top and a are repainted around them and are erased.
    EXPECT_EQ(Names(WM_ERASEBKGND), (std::vector<std::string>{"top", "a"}));
}

TEST_F(TreeTest, HiddenWindowsAndLockedUpdatesAreNotPainted) {
    b.ShowWindow(SW_HIDE);
    h.Pump();
    log.clear();
    top.Invalidate();
    // The lock is taken before the pump, so the pending paint is held back and not run.
    ASSERT_TRUE(top.LockWindowUpdate());
    h.Pump();
    EXPECT_TRUE(Of(WM_PAINT).empty());
    top.UnlockWindowUpdate();
    h.Pump();
    // b was hidden, so it is left out.
    EXPECT_EQ(Names(WM_PAINT), (std::vector<std::string>{"top", "a", "inner"}));
    ASSERT_NE(GetBackingStore(top.GetSafeHwnd()), nullptr);
    // The backing store is sized to top's width: 400 - 100 = 300.
    EXPECT_EQ(GetBackingStore(top.GetSafeHwnd())->Width(), 300);
}

TEST_F(TreeTest, TopLevelSurfaceFollowsShowTitleMinimizeAndClose) {
    HWND t = top.GetSafeHwnd();
    // s is used only while t is alive and is not read after the window is destroyed below.
    const auto* s = h.Backend().Find(t);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->shown);
    EXPECT_EQ(s->title, "Top");
    EXPECT_GT(s->presents, 0);
    top.SetWindowText("Renamed");
    EXPECT_EQ(s->title, "Renamed");
    top.ShowWindow(SW_MINIMIZE);
    EXPECT_TRUE(s->minimized);
    EXPECT_TRUE(top.IsIconic());
    // Minimizing sends WM_SIZE with SIZE_MINIMIZED.
    EXPECT_EQ(Of(WM_SIZE).back().wParam, SIZE_MINIMIZED);
    top.ShowWindow(SW_RESTORE);
    EXPECT_FALSE(top.IsIconic());
    CBitmap icon(16, 16, RGB(0, 0, 255));
    // There was no earlier icon, so setting one returns 0; WM_GETICON then gives back the same
    // pointer.
    EXPECT_EQ(top.SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(&icon)), 0);
    EXPECT_TRUE(s->hasIcon);
    EXPECT_EQ(top.SendMessage(WM_GETICON, ICON_BIG), reinterpret_cast<LRESULT>(&icon));
    // As the main window, its destruction sets the quit request that is checked at the end.
    EventLoop::Instance().SetMainWindow(t);
    input::CloseRequest(t);  // the window manager's close box
    // The close request takes effect only when the pump processes it.
    h.Pump();
    EXPECT_FALSE(IsWindow(t));
    // The surface is removed with the window.
    EXPECT_EQ(h.Backend().Find(t), nullptr);
    EXPECT_TRUE(EventLoop::Instance().QuitRequested());
}

}  // namespace
}  // namespace qm::ui
