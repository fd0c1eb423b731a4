/*
 * Checks the window layer through the LoopTest fixture: what creation delivers and records, when
 * creation fails, and the order in which destruction walks a tree of children and owned popups. It
 * also checks that stale handles reach no object, and that a window can destroy and delete itself
 * inside its own handler while messages still queued for it are dropped. The last test runs
 * outside the fixture and checks that message boxes print to standard error and answer with their
 * default button.
 */
#include "platform/ui/tests/UiTestSupport.h"

namespace qm::ui::test {
namespace {

constexpr UINT WM_A = WM_USER + 1;

TEST_F(LoopTest, HiddenFrameCarriesItsCreationData) {
    std::vector<Received> log;
    RecordingWnd w(&log);
    std::string createdName;
    // The handler only observes. Returning false lets every message go on to the default handling,
    // so creation still succeeds.
    w.onMessage = [&](RecordingWnd&, UINT msg, WPARAM, LPARAM l) {
        if (msg == WM_CREATE) createdName = reinterpret_cast<const CREATESTRUCT*>(l)->lpszName;
        return false;
    };
    ASSERT_TRUE(w.Create(nullptr, "wss cb"));
    HWND h = w.GetSafeHwnd();
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(CWnd::FromHandle(h), &w);
    EXPECT_EQ(w.GetWindowText(), "wss cb");
    EXPECT_EQ(w.GetStyle(), WS_OVERLAPPEDWINDOW);
    EXPECT_FALSE(w.GetStyle() & WS_VISIBLE);
    EXPECT_EQ(w.GetParent(), nullptr);
    // The log shows WM_NCCREATE arriving before WM_CREATE, and both arrive before Create returns.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].msg, WM_NCCREATE);
    EXPECT_EQ(log[1].msg, WM_CREATE);
    EXPECT_EQ(createdName, "wss cb");

    w.SetWindowText("renamed");
    char buf[5];
    // A 5-byte buffer holds 4 characters plus the terminator, so "renamed" comes back with 4
    // characters copied.
    EXPECT_EQ(SendMessage(h, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf)), 4);
    EXPECT_STREQ(buf, "rena");  // truncated to the buffer, always terminated
    // The length query reports all 7 characters of the full text, whatever an earlier read
    // truncated.
    EXPECT_EQ(SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 7);
}

TEST_F(LoopTest, CreateFailsWhenWmCreateRefuses) {
    struct Refusing : RecordingWnd {
        LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
            // Answering WM_CREATE with -1 makes creation fail and leaves the object without a
            // handle.
            return msg == WM_CREATE ? -1 : RecordingWnd::WindowProc(msg, w, l);
        }
    } r;
    EXPECT_FALSE(r.CreateHidden());
    EXPECT_EQ(r.GetSafeHwnd(), nullptr);

    // A child needs a live parent.
    RecordingWnd parent, child;
    // parent was never created, so it has no handle; a WS_CHILD window with no parent at all fails
    // the same way.
    EXPECT_FALSE(child.CreateEx(0, nullptr, "", WS_CHILD, RECT{}, &parent, 3));
    EXPECT_FALSE(child.CreateEx(0, nullptr, "", WS_CHILD, RECT{}, nullptr, 3));
}

TEST_F(LoopTest, DestroyingInvalidatesTheHandleAndWalksChildren) {
    std::vector<std::string> order;
    struct Named : RecordingWnd {
        Named(std::string n, std::vector<std::string>* o) : name(std::move(n)), out(o) {}
        LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
            if (msg == WM_DESTROY) out->push_back("destroy " + name);
            if (msg == WM_NCDESTROY) out->push_back("ncdestroy " + name);
            return RecordingWnd::WindowProc(msg, w, l);
        }
        std::string name;
        std::vector<std::string>* out;
    };
    Named top("top", &order), c1("c1", &order), c2("c2", &order), grand("grand", &order),
        popup("popup", &order);
    ASSERT_TRUE(top.CreateHidden());
    ASSERT_TRUE(c1.CreateEx(0, nullptr, "", WS_CHILD, RECT{}, &top, 101));
    ASSERT_TRUE(c2.CreateEx(0, nullptr, "", WS_CHILD, RECT{}, &top, 102));
    ASSERT_TRUE(grand.CreateEx(0, nullptr, "", WS_CHILD, RECT{}, &c1, 201));
    // The popup is owned by top, so it dies with top; the expected order below shows owned windows
    // are destroyed before children.
    ASSERT_TRUE(popup.CreateEx(0, nullptr, "", WS_POPUP, RECT{}, &top, 0));  // owned, not child
    EXPECT_EQ(c1.GetDlgCtrlID(), 101);
    EXPECT_EQ(grand.GetParent(), &c1);
    EXPECT_EQ(popup.GetParent(), &top);

    HWND hTop = top.GetSafeHwnd(), hGrand = grand.GetSafeHwnd();
    EXPECT_TRUE(DestroyWindow(hTop));
    // Parents hear WM_DESTROY before their children, WM_NCDESTROY after them.
    std::vector<std::string> want{"destroy top",   "destroy popup",   "ncdestroy popup",
                                  "destroy c1",    "destroy grand",   "ncdestroy grand",
                                  "ncdestroy c1",  "destroy c2",      "ncdestroy c2",
                                  "ncdestroy top"};
    EXPECT_EQ(order, want);
    for (CWnd* w : {static_cast<CWnd*>(&top), static_cast<CWnd*>(&c1), static_cast<CWnd*>(&c2),
                    static_cast<CWnd*>(&grand), static_cast<CWnd*>(&popup)})
        EXPECT_EQ(w->GetSafeHwnd(), nullptr);
    // Stale handles answer as nothing, and never reach the objects.
    EXPECT_FALSE(IsWindow(hTop));
    // grand's object has given up its handle, so the handle no longer resolves to it.
    EXPECT_EQ(CWnd::FromHandle(hGrand), nullptr);
    EXPECT_EQ(SendMessage(hTop, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_FALSE(PostMessage(hTop, WM_A, 0, 0));
    EXPECT_FALSE(DestroyWindow(hTop));
    EXPECT_EQ(GetParent(hGrand), nullptr);
}

// A frame that deletes itself once its window is gone, as top-level frames may.
class SelfDeleting : public RecordingWnd {
public:
    explicit SelfDeleting(bool* deleted) : m_deleted(deleted) {}
    ~SelfDeleting() override { *m_deleted = true; }

protected:
    // Runs after WM_NCDESTROY, the last message the window gets, so no later call lands on the
    // freed object.
    void PostNcDestroy() override { delete this; }

private:
    bool* m_deleted;
};

TEST_F(LoopTest, WindowMayDestroyAndDeleteItselfInsideItsOwnHandler) {
    bool deleted = false;
    // Allocated with new because PostNcDestroy deletes it; the test must neither delete it nor use
    // w after Run.
    auto* w = new SelfDeleting(&deleted);
    ASSERT_TRUE(w->CreateHidden());
    HWND h = w->GetSafeHwnd();
    w->onMessage = [](RecordingWnd& self, UINT msg, WPARAM, LPARAM) {
        if (msg != WM_A) return false;
        // This WM_A is posted to a window that is already gone by the time it would be dispatched.
        self.PostMessage(WM_A);  // queued behind the destruction: must be dropped
        self.DestroyWindow();
        return true;
    };
    // As the main window, its destruction ends Run, which then returns 0.
    loop.SetMainWindow(h);
    PostMessage(h, WM_A, 0, 0);
    // The second post is already queued when the first WM_A destroys the window, so it has to be
    // skipped and must not reach the deleted object.
    PostMessage(h, WM_A, 0, 0);  // already queued when the window goes
    EXPECT_EQ(loop.Run(), 0);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(IsWindow(h));
    // Zero means nothing was dispatched from what was left in the queue.
    EXPECT_EQ(loop.PumpPending(), 0);  // what was left queued for the dead window is dropped
}

TEST_F(LoopTest, CloseBySystemCommandDestroysTheWindow) {
    RecordingWnd w;
    ASSERT_TRUE(w.CreateHidden());
    HWND h = w.GetSafeHwnd();
    // The default handling of SC_CLOSE destroys the window before SendMessage returns.
    SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(LoopTest, DestroyingAnObjectDestroysItsWindow) {
    HWND h;
    {
        // Leaving the scope runs the destructor, which destroys the window the object still holds.
        RecordingWnd w;
        ASSERT_TRUE(w.CreateHidden());
        h = w.GetSafeHwnd();
    }
    EXPECT_FALSE(IsWindow(h));
}

// A plain TEST with no fixture: no loop or clock is involved, because the message box only writes
// and returns.
TEST(MessageBoxTest, WritesTheTextAndAnswersWithTheDefaultButton) {
    struct Case {
        UINT type;
        int answer;
    };
    // The default button is the first of the set unless MB_DEFBUTTON2 or MB_DEFBUTTON3 picks
    // another, so MB_YESNOCANCEL | MB_DEFBUTTON3 answers IDCANCEL. Icon flags change nothing.
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, IDOK},     {MB_OKCANCEL, IDOK},
        {MB_YESNO, IDYES},                {MB_YESNOCANCEL | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY},        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBox(nullptr, "Mixer not found", "Panel", c.type), c.answer) << c.type;
        // Each box writes its caption, a colon and its text on one line.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Panel: Mixer not found\n");
    }
    testing::internal::CaptureStderr();
    // With no caption, only the text is written.
    EXPECT_EQ(AfxMessageBox("Restart now?", MB_YESNO), IDYES);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Restart now?\n");
}

}  // namespace
}  // namespace qm::ui::test
