// CWssMixer against table-driven devices installed in the mixer service.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mixer/WssMixer.h"
#include "mixer/tests/FakeMixerDriver.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/WindowTestHooks.h"

namespace {

using mixertest::Control;
using mixertest::FakeDestination;
using mixertest::FakeLine;
using mixertest::FakeMixerDriver;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Name of the device built from Layout(); the open tests show that matching on it is exact.
constexpr const char* kName = "Test Mixer";

// Playback: a stereo destination with a volume and a mute, and three sources (a stereo wave
// line with volume, mute and an unhandled custom-typed control, a line reporting "NA", and a
// mono mic). Recording: a destination with a 3-input multiplexer and one source.
std::vector<FakeDestination> Layout() {
    FakeDestination playback;
    // As the tests use them, the fields are id, short name, channels, component type and controls.
    playback.line = {0xFFFF0000, "Master", 2, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                     {Control(0x10, MIXERCONTROL_CONTROLTYPE_VOLUME),
                      Control(0x11, MIXERCONTROL_CONTROLTYPE_MUTE, MIXERCONTROL_CONTROLF_UNIFORM, 0, "Mute", 0, 1)}};
    playback.sources = {
        {0x1000, "Wave", 2, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT,
         {Control(0x20, MIXERCONTROL_CONTROLTYPE_VOLUME), Control(0x21, MIXERCONTROL_CONTROLTYPE_CUSTOM),
          Control(0x22, MIXERCONTROL_CONTROLTYPE_BASS_BOOST)}},
        {0x1001, "NA", 2, MIXERLINE_COMPONENTTYPE_SRC_LINE, {Control(0x30, MIXERCONTROL_CONTROLTYPE_VOLUME)}},
        {0x1002, "Mic", 1, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, {Control(0x40, MIXERCONTROL_CONTROLTYPE_VOLUME)}},
    };
    FakeDestination recording;
    recording.line = {0xFFFF0001, "Record", 2, MIXERLINE_COMPONENTTYPE_DST_WAVEIN,
                      {Control(0x50, MIXERCONTROL_CONTROLTYPE_MUX,
                               MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_MULTIPLE, 3, "Source", 0, 1)}};
    // Shares the short name of the playback mic but has its own id; one test rewrites that id so
    // the two clash.
    recording.sources = {{0x2000, "Mic", 1, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, {}}};
    return {playback, recording};
}

class WssMixerTest : public ::testing::Test {
protected:
    // Every test starts with the standard device installed alone and an empty event loop.
    void SetUp() override {
        qm::ui::EventLoop::Instance().Reset();
        Install({});
    }
    void TearDown() override {
        // The window hook is cleared so that a hook set by one test does not outlive it.
        qm::ui::SetWindowCreationHook(nullptr);
        qm::mm::ResetMixerDrivers();
        qm::ui::EventLoop::Instance().Reset();
    }

    // Installs the devices; the last one built with the standard layout is `driver`.
    void Install(std::vector<std::unique_ptr<FakeMixerDriver>> others) {
        auto main = std::make_unique<FakeMixerDriver>(kName, Layout());
        driver = main.get();
        std::vector<std::unique_ptr<qm::mm::MixerDriver>> all;
        for (auto& d : others)
            all.push_back(std::move(d));
        all.push_back(std::move(main));
        qm::mm::InstallMixerDrivers(std::move(all));
    }

    // Runs the loop until nothing more is due, as the program's message loop would.
    static void Pump() {
        for (int i = 0; i < 10 && qm::ui::EventLoop::Instance().PumpPending() > 0; ++i) {
        }
    }

    FakeMixerDriver* driver = nullptr;
};

TEST_F(WssMixerTest, OpensTheFirstDeviceMatchingNameAndIds) {
    struct Case {
        const char* what;
        const char* name;
        WORD mid, pid;
        bool opens;
        WORD expectedPid;
    };
    // The other device, installed first, reports ids 5 and 7, while the standard one matches 1 and
    // 2. Zero means any id and a null name means any name. An empty query therefore takes the
    // first device (pid 7), while ids 1 and 2 alone skip it. Names must match whole and in the
    // same case.
    const Case cases[] = {
        {"exact name", kName, 0, 0, true, 2},
        {"any device: the first", nullptr, 0, 0, true, 7},
        {"name and ids", kName, 1, 2, true, 2},
        {"ids alone pick the second", nullptr, 1, 2, true, 2},
        {"name in another case", "test mixer", 0, 0, false, 0},
        {"prefix of the name", "Test", 0, 0, false, 0},
        {"wrong manufacturer", kName, 9, 0, false, 0},
        {"wrong product", kName, 0, 9, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<FakeMixerDriver>> others;
        others.push_back(std::make_unique<FakeMixerDriver>("Other Mixer", Layout(), 5, 7));
        Install(std::move(others));
        CWssMixer mixer;
        CaptureStderr();
        EXPECT_EQ(mixer.OpenDevice(c.name, c.mid, c.pid), c.opens ? TRUE : FALSE);
        EXPECT_EQ(GetCapturedStderr(), "");  // no match is not the layer's to report
        if (c.opens) {
            // A successful open leaves a handle and the caps of the chosen device; a failed one
            // leaves neither a handle nor destinations.
            EXPECT_NE(mixer.GetHandle(), nullptr);
            EXPECT_EQ(mixer.GetCaps().wPid, c.expectedPid);
        } else {
            EXPECT_EQ(mixer.GetHandle(), nullptr);
            EXPECT_EQ(mixer.GetDestinationCount(), 0u);
        }
    }
}

TEST_F(WssMixerTest, NoDevicesFailsQuietly) {
    // An empty install removes even the standard device.
    qm::mm::InstallMixerDrivers({});
    CWssMixer mixer;
    CaptureStderr();
    EXPECT_FALSE(mixer.OpenDevice(kName));
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST_F(WssMixerTest, AFailingOpenShowsTheStopMessageWithTheName) {
    // Here the open call itself fails. Unlike a missing match, this prints a stop message naming
    // the device, and nothing is left to find.
    driver->failOpen = true;
    CWssMixer mixer;
    CaptureStderr();
    EXPECT_FALSE(mixer.OpenDevice(kName));
    EXPECT_EQ(GetCapturedStderr(), "The specified audio mixer device could not be opened:\n\n\tTest Mixer\n\n");
    EXPECT_EQ(mixer.GetHandle(), nullptr);
    EXPECT_FALSE(mixer.FindControl(0x10, nullptr));
}

TEST_F(WssMixerTest, BuildsLinesAndControlsByPositionAndById) {
    CWssMixer mixer;
    ASSERT_TRUE(mixer.OpenDevice(kName));
    EXPECT_EQ(mixer.GetDestinationCount(), 2u);
    // Destination 1's full name comes from the fake driver. An index past the two destinations
    // gives an empty string rather than a failure.
    EXPECT_STREQ(mixer.GetDestinationName(1), "Record line");
    EXPECT_STREQ(mixer.GetDestinationName(2), "");
    EXPECT_EQ(mixer.GetSourceLineCount(0), 3u);

    MixerLineRecord* line = nullptr;
    ASSERT_TRUE(mixer.GetLine(0, 0, &line));
    EXPECT_EQ(line->line.dwLineID, 0x1000u);
    EXPECT_EQ(line->line.dwUser, 0x100u);  // the driver's own bits are kept
    MixerLineRecord* byId = nullptr;
    ASSERT_TRUE(mixer.FindLine(0x1000, &byId));
    // Lookup by id returns the same record as lookup by position.
    EXPECT_EQ(byId, line);
    ASSERT_TRUE(mixer.GetDestinationLine(1, &line));
    EXPECT_EQ(line->line.dwLineID, 0xFFFF0001u);
    // Source 3 is past the three sources, destination 2 is past the two destinations, and -2 is
    // below -1, which stands for the destination itself; all three fail.
    EXPECT_FALSE(mixer.GetLine(0, 3, &line));
    EXPECT_FALSE(mixer.GetLine(2, -1, &line));
    EXPECT_FALSE(mixer.GetLine(0, -2, &line));

    MixerControlRecord* control = nullptr;
    // Destination control index 1 is the mute, 0x11, in the order Layout lists it.
    ASSERT_TRUE(mixer.GetDestinationControl(0, 1, &control));
    EXPECT_EQ(control->control.dwControlID, 0x11u);
    ASSERT_TRUE(mixer.GetLineControl(0, 2, 0, &control));
    EXPECT_EQ(control->control.dwControlID, 0x40u);
    EXPECT_EQ(control->itemCount, 1u);  // a mono line
    // The mic has one control, so index 1 fails.
    EXPECT_FALSE(mixer.GetLineControl(0, 2, 1, &control));

    // The custom-typed control is in its line but not in the table; the unhandled type is.
    ASSERT_TRUE(mixer.GetLineControl(0, 0, 1, &control));
    EXPECT_EQ(control->control.dwControlID, 0x21u);
    EXPECT_FALSE(mixer.FindControl(0x21, nullptr));
    ASSERT_TRUE(mixer.FindControl(0x22, &control));
    EXPECT_EQ(control->Values(), nullptr);

    ASSERT_TRUE(mixer.FindControl(0x50, &control));
    EXPECT_EQ(control->itemCount, 3u);
    EXPECT_STREQ(control->ItemText(2)->szName, "Item 2");  // texts are read at open
}

TEST_F(WssMixerTest, ALineReportingNAHasNoControlsAndNoId) {
    CWssMixer mixer;
    ASSERT_TRUE(mixer.OpenDevice(kName));
    MixerLineRecord* line = nullptr;
    // Source 1 reports "NA". Its record keeps its slot but holds no controls and has no id entry.
    // So neither the line, its control 0x30, nor a control by position is found.
    ASSERT_TRUE(mixer.GetLine(0, 1, &line));
    EXPECT_FALSE(line->IsAvailable());
    EXPECT_EQ(line->line.cControls, 0u);
    EXPECT_EQ(line->controls, nullptr);
    EXPECT_FALSE(mixer.FindLine(0x1001, nullptr));
    EXPECT_FALSE(mixer.FindControl(0x30, nullptr));
    EXPECT_FALSE(mixer.GetLineControl(0, 1, 0, nullptr));
}

TEST_F(WssMixerTest, ADestinationReportingNAHasNoSources) {
    auto layout = Layout();
    // Only the destination's short name changes; its sources are still described as usual.
    layout[0].line.shortName = "NA";
    // Clearing first and then installing only the edited layout means no standard device can be
    // matched instead.
    qm::mm::InstallMixerDrivers({});
    std::vector<std::unique_ptr<qm::mm::MixerDriver>> all;
    all.push_back(std::make_unique<FakeMixerDriver>(kName, layout));
    qm::mm::InstallMixerDrivers(std::move(all));

    CWssMixer mixer;
    ASSERT_TRUE(mixer.OpenDevice(kName));
    MixerLineRecord* line = nullptr;
    ASSERT_TRUE(mixer.GetDestinationLine(0, &line));
    EXPECT_FALSE(line->IsAvailable());
    EXPECT_EQ(line->line.cControls, 0u);
    EXPECT_FALSE(mixer.FindLine(0xFFFF0000, nullptr));
    // The sources of an NA destination are not built, so they are gone by position and by id,
    // along with their controls.
    EXPECT_FALSE(mixer.GetLine(0, 0, &line));
    EXPECT_FALSE(mixer.FindLine(0x1000, nullptr));
    EXPECT_FALSE(mixer.FindControl(0x10, nullptr));
    EXPECT_TRUE(mixer.FindControl(0x50, nullptr));  // the other destination is whole
}

TEST_F(WssMixerTest, ALineThatCannotBeReadIsTreatedAsNotAvailable) {
    // The line-info call for the playback mic fails, yet the mixer still opens.
    driver->failLineInfo.insert(0x1002);
    CWssMixer mixer;
    ASSERT_TRUE(mixer.OpenDevice(kName));
    MixerLineRecord* line = nullptr;
    ASSERT_TRUE(mixer.GetLine(0, 2, &line));
    EXPECT_FALSE(line->IsAvailable());
    // The unreadable line's control is absent, while its neighbour's controls remain.
    EXPECT_FALSE(mixer.FindControl(0x40, nullptr));
    EXPECT_TRUE(mixer.FindControl(0x20, nullptr));
}

TEST_F(WssMixerTest, HideLineMarksTheLineAndForgetsOnlyItsId) {
    CWssMixer mixer;
    ASSERT_TRUE(mixer.OpenDevice(kName));
    MixerLineRecord* wave = nullptr;
    ASSERT_TRUE(mixer.GetLine(0, 0, &wave));
    ASSERT_TRUE(wave->IsAvailable());
    // Hiding drops only the id entry and marks the record; position lookups and the line's
    // controls stay.
    EXPECT_TRUE(mixer.HideLine(0x1000));
    EXPECT_FALSE(wave->IsAvailable());
    EXPECT_FALSE(mixer.FindLine(0x1000, nullptr));
    MixerLineRecord* still = nullptr;
    ASSERT_TRUE(mixer.GetLine(0, 0, &still));  // the record stays where it was
    EXPECT_EQ(still, wave);
    EXPECT_TRUE(mixer.FindControl(0x20, nullptr));  // its controls keep working
    EXPECT_FALSE(mixer.HideLine(0x1000));           // already gone
    EXPECT_FALSE(mixer.HideLine(0x1001));           // reported "NA": never in the table
    EXPECT_TRUE(mixer.FindLine(0x1002, nullptr));   // the others are untouched
}

TEST_F(WssMixerTest, TheLaterOfTwoLinesWithOneIdWins) {
    auto layout = Layout();
    // The recording mic is read after the playback mic, so its entry replaces the earlier one
    // under 0x1002.
    layout[1].sources[0].id = 0x1002;  // the recording mic reports the playback mic's id
    std::vector<std::unique_ptr<qm::mm::MixerDriver>> all;
    all.push_back(std::make_unique<FakeMixerDriver>(kName, layout));
    qm::mm::InstallMixerDrivers(std::move(all));
    CWssMixer mixer;
    ASSERT_TRUE(mixer.OpenDevice(kName));
    MixerLineRecord* found = nullptr;
    MixerLineRecord* recordingMic = nullptr;
    ASSERT_TRUE(mixer.FindLine(0x1002, &found));
    ASSERT_TRUE(mixer.GetLine(1, 0, &recordingMic));
    EXPECT_EQ(found, recordingMic);
}

// The walk order of the control table decides the order of settings files.
TEST_F(WssMixerTest, ControlTableWalksIdsInBucketOrder) {
    CWssMixer mixer;
    ASSERT_TRUE(mixer.OpenDevice(kName));
    std::vector<DWORD> ids;
    // Each entry's id equals the control id held in its record.
    mixer.GetControlTable().ForEach([&](DWORD id, MixerControlRecord* record) {
        EXPECT_EQ(record->control.dwControlID, id);
        ids.push_back(id);
    });
    // Buckets: 0x10, 0x11 -> 1; 0x20, 0x22 -> 2; 0x40 -> 4; 0x50 -> 5. Later ids lead their bucket.
    EXPECT_EQ(ids, (std::vector<DWORD>{0x11, 0x10, 0x22, 0x20, 0x40, 0x50}));
}

TEST_F(WssMixerTest, ValuesGoToTheDeviceWhole) {
    // Preset device values are read into the record at open.
    driver->values[0x10] = {100, 200};
    CWssMixer mixer;
    ASSERT_TRUE(mixer.OpenDevice(kName));
    MixerControlRecord* volume = nullptr;
    ASSERT_TRUE(mixer.FindControl(0x10, &volume));
    EXPECT_EQ(volume->Values()[1], 200u);  // read at open
    // Only item 0 changes; item 1 goes back to the device unchanged from the cache.
    ASSERT_TRUE(mixer.SetValue(0x10, DWORD{300}));
    EXPECT_EQ(driver->values[0x10], (std::vector<DWORD>{300, 200}));

    const bool select[3] = {false, false, true};
    // Three bools give 0, 0 and 1 on the uniform three-item mux.
    ASSERT_TRUE(mixer.SetValues(0x50, select, sizeof select));
    EXPECT_EQ(driver->values[0x50], (std::vector<DWORD>{0, 0, 1}));

    // With gets failing, the outputs keep their starting values.
    driver->failGet = true;
    DWORD left = 7, right = 7;
    EXPECT_FALSE(mixer.GetValuePair(0x10, &left, &right));
    EXPECT_EQ(left, 7u);
    driver->failSet = true;
    // With sets failing, the volume fails at the device. The boost control fails earlier, because
    // it has no buffer to send.
    EXPECT_FALSE(mixer.SetValue(0x10, DWORD{1}));
    EXPECT_FALSE(mixer.SetValue(0x22, DWORD{1}));  // no kind: nothing to send
}

TEST_F(WssMixerTest, ReopeningStartsFromAFreshStructure) {
    CWssMixer mixer;
    ASSERT_TRUE(mixer.OpenDevice(kName));
    // Reopening closes the old handle and rebuilds, so the hidden line is found again, and the
    // driver saw open, close, open.
    ASSERT_TRUE(mixer.HideLine(0x1000));
    ASSERT_TRUE(mixer.OpenDevice(kName));
    EXPECT_TRUE(mixer.FindLine(0x1000, nullptr));
    EXPECT_EQ(driver->calls, (std::vector<std::string>{"open", "close", "open"}));
    // A failed reopen still tears down the old structure: no controls and no handle remain.
    EXPECT_FALSE(mixer.OpenDevice("No Such Mixer"));
    EXPECT_FALSE(mixer.FindControl(0x10, nullptr));
    EXPECT_EQ(mixer.GetHandle(), nullptr);
}

// A client that records what it is told.
class Follower : public CMixerClient {
public:
    // Keeps each change as a pair of id and flags.
    void OnControlChange(DWORD controlId, DWORD flags) override { changes.push_back({controlId, flags}); }
    void Exchange(BOOL) override {}
    std::vector<std::pair<DWORD, DWORD>> changes;
};

TEST_F(WssMixerTest, TheCallbackWindowIsHiddenAndTitledWssCb) {
    CWssMixer mixer;
    ASSERT_TRUE(mixer.OpenDevice(kName));
    HWND hwnd = mixer.GetCallbackWindow();
    // Once open succeeds the window exists; it is hidden, unparented, overlapped and titled "wss
    // cb".
    ASSERT_TRUE(IsWindow(hwnd));
    CWnd* window = CWnd::FromHandle(hwnd);
    EXPECT_EQ(window->GetWindowText(), "wss cb");
    EXPECT_EQ(window->GetStyle() & WS_VISIBLE, 0u);
    EXPECT_EQ(window->GetStyle() & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(window->GetParent(), nullptr);
}

// When the callback window cannot be made, the device still opens and works; it just reports
// no changes. The next open tries the window again.
TEST_F(WssMixerTest, WithoutACallbackWindowTheDeviceOpensAndReportsNothing) {
    // The hook refuses any window titled "wss cb" and allows all others.
    qm::ui::SetWindowCreationHook([](const char* name, DWORD) { return std::strcmp(name, "wss cb") != 0; });
    CWssMixer mixer;
    CaptureStderr();
    ASSERT_TRUE(mixer.OpenDevice(kName));
    // The failure prints one line, but open still succeeds with a handle and a full table.
    EXPECT_EQ(GetCapturedStderr(), "Error creating Callback Window Handle\n");
    EXPECT_EQ(mixer.GetCallbackWindow(), nullptr);
    EXPECT_NE(mixer.GetHandle(), nullptr);
    EXPECT_TRUE(mixer.FindControl(0x10, nullptr));

    Follower follower;
    mixer.Register(0x10, &follower);
    ASSERT_TRUE(mixer.SetValuePair(0x10, DWORD{1000}, DWORD{2000}));
    Pump();
    // With no window there is no change message, though the value still reached the device.
    EXPECT_TRUE(follower.changes.empty());
    DWORD left = 0, right = 0;
    ASSERT_TRUE(mixer.GetValuePair(0x10, &left, &right));
    EXPECT_EQ(right, 2000u);

    // Lifting the hook and reopening creates the window again, with nothing printed.
    qm::ui::SetWindowCreationHook(nullptr);
    CaptureStderr();
    ASSERT_TRUE(mixer.OpenDevice(kName));
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_TRUE(IsWindow(mixer.GetCallbackWindow()));
}

TEST_F(WssMixerTest, ChangeMessagesReachTheClientsOfTheirHandleOnly) {
    CWssMixer mixer;
    ASSERT_TRUE(mixer.OpenDevice(kName));
    Follower first, second;
    mixer.Register(0x10, &first);
    mixer.Register(0x10, &second);
    HWND hwnd = mixer.GetCallbackWindow();
    WPARAM own = reinterpret_cast<WPARAM>(mixer.GetHandle());
    // SendMessage dispatches at once. wParam names the mixer handle and lParam the control id, and
    // the handler returns 0.
    EXPECT_EQ(SendMessage(hwnd, MM_MIXM_CONTROL_CHANGE, own, 0x10), 0);
    // Messages for another handle, line-change messages and controls without clients reach no
    // client, so each follower records exactly one change.
    SendMessage(hwnd, MM_MIXM_CONTROL_CHANGE, own + 1, 0x10);  // another mixer's handle
    SendMessage(hwnd, MM_MIXM_LINE_CHANGE, own, 0x10);
    SendMessage(hwnd, MM_MIXM_CONTROL_CHANGE, own, 0x11);  // nobody follows it
    using Changes = std::vector<std::pair<DWORD, DWORD>>;
    EXPECT_EQ(first.changes, (Changes{{0x10, 0}}));
    EXPECT_EQ(second.changes, (Changes{{0x10, 0}}));
}

TEST_F(WssMixerTest, AValueSetThroughTheServiceComesBackThroughTheCallbackWindow) {
    CWssMixer mixer;
    ASSERT_TRUE(mixer.OpenDevice(kName));
    Follower follower;
    mixer.Register(0x10, &follower);
    ASSERT_TRUE(mixer.SetValuePair(0x10, DWORD{1000}, DWORD{2000}));
    // The change is posted, so clients hear it only when the loop runs.
    EXPECT_TRUE(follower.changes.empty());  // nothing arrives outside the message loop
    Pump();
    ASSERT_EQ(follower.changes.size(), 1u);
    EXPECT_EQ(follower.changes[0].first, 0x10u);
    EXPECT_EQ(follower.changes[0].second, 0u);
}

TEST_F(WssMixerTest, DestructionClosesTheDeviceBeforeTheWindowAndCallsNoClient) {
    HWND hwnd = nullptr;
    bool windowAliveAtClose = false;
    Follower follower;
    {
        CWssMixer mixer;
        ASSERT_TRUE(mixer.OpenDevice(kName));
        hwnd = mixer.GetCallbackWindow();
        mixer.Register(0x10, &follower);
        // Records at close whether the window still exists. It must, which shows the device closes
        // first; after the scope ends the window is gone and no client was called.
        driver->onClose = [&] { windowAliveAtClose = IsWindow(hwnd) != FALSE; };
    }
    EXPECT_TRUE(windowAliveAtClose);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(driver->calls.back(), "close");
    EXPECT_TRUE(follower.changes.empty());
}

}  // namespace
