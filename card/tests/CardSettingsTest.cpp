// Digital, wavetable, speaker, 3D, echo-cancellation and hotkey settings.

#include "card/tests/CardTestSupport.h"
#include "platform/dev/DriverRequests.h"
#include "sim/driver/SimStore.h"

namespace cardtest {
namespace {

using namespace qm::dev;
using sim::driver::Board;

// Tests the card object's setters for S/PDIF input and output, wavetable voice limits and sample
// sets, speaker configuration, and on/off switches. Each is checked against three observers: the
// card's fields, values persisted under the service key in the simulated store, and requests
// logged by the simulated driver. Faults arms refusals in the driver, and the cases show what a
// refusal leaves behind. Most tests open a card per case and end it with card.reset and
// ClearStore, so each case starts from the default store.
const char* kSpdif = "Algorithms\\SPDIF";
const char* kWave = "Algorithms\\WaveTable";
const char* kBasicsSub = "Algorithms\\Basics";

// Reads a DWORD through the fixture, returning 0xFFFFFFFF whenever the read fails. The tests use
// that value to show a setting was never written.
DWORD Number(const char* sub, const char* name) {
    DWORD v = 0xFFFFFFFF;
    // v is reset on failure, so whatever ReadNumber may have left in it is discarded.
    CardTest::ReadNumber(sub, name, &v) || (v = 0xFFFFFFFF);
    return v;
}

TEST_F(CardTest, InputModeChangesTakeTheOldRouteDownFirst) {
    struct Case {
        const char* name;
        DWORD from, to;
        const char* faults;
        std::vector<DWORD> requests;
        DWORD mode;
    };
    // Modes are 0 off, 1 sensing and 2 always on. A change first takes the old route down, then
    // brings the new one up. Where the take-down is refused the old mode stays. In "sensing
    // refused" the route is already down when the start fails, so the result is 0.
    const std::vector<Case> cases = {
        {"sensing to always on", 1, 2, "",
         {PROP_SPDIF_SENSE_STOP, PROP_SPDIF_DISCONNECT, PROP_SPDIF_CONNECT}, 2},
        {"off to sensing", 0, 1, "", {PROP_SPDIF_SENSE_START}, 1},
        {"always on to off", 2, 0, "", {PROP_SPDIF_DISCONNECT}, 0},
        {"take-down refused", 2, 1, "prop:0x20001", {PROP_SPDIF_DISCONNECT}, 2},
        {"stop refused", 1, 0, "prop:0x20004", {PROP_SPDIF_SENSE_STOP}, 1},
        {"connect refused", 0, 2, "prop:0x20000", {PROP_SPDIF_CONNECT}, 0},
        {"sensing refused", 2, 1, "prop:0x20003", {PROP_SPDIF_DISCONNECT, PROP_SPDIF_SENSE_START}, 0},
    };
    for (const Case& c : cases) {
        // The starting mode is stored before Open so the card opens in c.from.
        WriteNumber(kSpdif, "SPDIFEnableInput", c.from);
        ASSERT_TRUE(Open());
        ASSERT_EQ(card->m_spdifInputMode, c.from);
        Faults(c.faults);
        ClearRequests();
        card->SetSpdifInputMode(c.to);
        EXPECT_EQ(PropertyRequests(), c.requests) << c.name;
        EXPECT_EQ(card->m_spdifInputMode, c.mode) << c.name;
        EXPECT_EQ(Number(kSpdif, "SPDIFEnableInput"), c.mode) << c.name;
        ClearRequests();
        // Asking again for the mode now held must send no request.
        card->SetSpdifInputMode(c.mode);
        EXPECT_TRUE(PropertyRequests().empty()) << c.name << ": same mode, nothing sent";
        // The fault is cleared before the next case opens its card.
        Faults("");
        card.reset();
        ClearStore();
    }
}

TEST_F(CardTest, OutputSourceFallsBackToTheMainChannels) {
    struct Case {
        const char* name;
        DWORD to;
        const char* faults;
        DWORD source;
    };
    // The source starts at 1. A refused route falls back to 3, the main channels; if that is
    // refused too, the source becomes 0. A refused take-down keeps 1.
    const Case cases[] = {
        {"accepted", 2, "", 2},
        {"refused, main channels taken", 2, "route:3", 3},
        {"refused twice", 2, "route:3,route:4", 0},
        {"take-down refused", 2, "prop:0x20001", 1},
        {"off", 0, "", 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Open());
        ASSERT_EQ(card->m_spdifOutputSource, 1u);
        Faults(c.faults);
        card->SetSpdifOutputSource(c.to);
        EXPECT_EQ(card->m_spdifOutputSource, c.source) << c.name;
        // Source 1 is never stored, so its registry read gives the absent marker.
        EXPECT_EQ(Number(kSpdif, "SPDIFOutputSource"), c.source == 1 ? 0xFFFFFFFF : c.source) << c.name;
        Faults("");
        card.reset();
        ClearStore();
    }
}

TEST_F(CardTest, CopyPermissionAndPreemphasis) {
    driver->SetInputSignal(48000, true, false);
    WriteNumber(kSpdif, "SPDIFEnableInput", 2);
    ASSERT_TRUE(Open());
    ClearRequests();
    // The copy permission already holds 1, so this call sends nothing; the log holds just the two
    // requests from the next two calls.
    card->SetSpdifCopyPermission(1);  // already 1
    card->SetSpdifCopyPermission(0);
    card->SetSpdifPreemphasis(1);
    auto log = Requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].property, PROP_SPDIF_OUT_STATUS);
    EXPECT_EQ(log[0].args[0], 1u);
    EXPECT_EQ(log[0].args[1], 1u);
    // The preemphasis request carries 1 and 2, after the permission request's 1 and 1.
    EXPECT_EQ(log[1].args[0], 1u);
    EXPECT_EQ(log[1].args[1], 2u);
    EXPECT_EQ(Number(kSpdif, "SPDIFMixOutputCP"), 0u);
    EXPECT_EQ(Number("Algorithms\\SPDIF\\OUT", "PreemphasisOn"), 1u);
    EXPECT_TRUE(card->IsCopyPermissionSettable());
    EXPECT_EQ(card->GetSpdifCopyPermission(), 0u);

    // Another output source follows the incoming stream's copyright bit instead.
    card->SetSpdifInputMode(0);
    card->SetSpdifInputMode(2);
    card->SetSpdifOutputSource(2);
    ASSERT_TRUE(card->QuerySpdifInputStatus());
    EXPECT_EQ(card->m_spdifInputStatus, SPDIF_IN_VALID | SPDIF_IN_COPYRIGHT | (48000u << 12));
    EXPECT_FALSE(card->IsCopyPermissionSettable());
    EXPECT_EQ(card->GetSpdifCopyPermission(), 1u);

    Faults("prop:0x20007");
    // A refused status query still returns TRUE, and both status words are zeroed.
    ASSERT_TRUE(card->QuerySpdifInputStatus());
    EXPECT_EQ(card->m_spdifInputStatus, 0u);
    EXPECT_EQ(card->m_spdifInputStatus2, 0u);
}

TEST_F(CardTest, AFreshRegistryGetsTheWavetableDefaultsWritten) {
    ASSERT_TRUE(Open());
    // Opening on an empty store writes these defaults to the store; m_useDefaultSet still reads 1.
    EXPECT_EQ(Number(kWave, "CurrentHWVoicesLimit"), 64u);
    EXPECT_EQ(Number(kWave, "CurrentSWVoicesLimit"), 256u);
    EXPECT_EQ(Number(kWave, "OverrideDefaultSet"), 0u);
    EXPECT_EQ(Number(kWave, "StaticImage"), 0u);
    EXPECT_EQ(Number(kWave, "VoiceAllocationMethod"), 0u);
    EXPECT_EQ(card->m_useDefaultSet, 1u);
}

TEST_F(CardTest, ClassicSynthesizerVoiceLimits) {
    struct Case {
        const char* faults;
        DWORD minimum, limit;
    };
    // With the first fault the card falls back to the classic interface: minimum 16, maximum 48,
    // and a limit of 32, or 24 when the second fault is also armed. Setting a limit sends two
    // requests, the second a classic-voices synth write.
    for (const Case& c : {Case{"prop:0x120", 16, 32}, Case{"prop:0x120,prop:0x101", 16, 24}}) {
        Faults(c.faults);
        ASSERT_TRUE(Open());
        EXPECT_EQ(card->m_extendedSynth, 0u);
        EXPECT_EQ(card->m_hwVoiceMin, c.minimum) << c.faults;
        EXPECT_EQ(card->m_hwVoiceLimit, c.limit) << c.faults;
        EXPECT_EQ(card->m_hwVoiceMax, 48u);
        EXPECT_EQ(Number(kWave, "CurrentHWVoicesLimit"), 0xFFFFFFFFu) << "not written for the classic interface";
        ClearRequests();
        card->SetHwVoiceLimit(30);
        auto log = Requests();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[1].code, IOCTL_CARD_SYNTH_WRITE);
        EXPECT_EQ(log[1].property, SYNTH_VOICES_CLASSIC);
        card.reset();
        ClearStore();
    }
}

TEST_F(CardTest, VoiceLimitsAreClampedExceptTheSpecialValues) {
    struct Case {
        DWORD maxSoft, swMax, swLimit;
    };
    // MaxSoft caps the software maximum. 2000 gives 896, 0 keeps 896, and 8 is raised to 16, which
    // also pulls the limit down to 16 in memory only; the store keeps 256.
    for (const Case& c : {Case{2000, 896, 256}, Case{8, 16, 16}, Case{0, 896, 256}}) {
        WriteNumber("ControlPanel", "MaxSoft", c.maxSoft);
        ASSERT_TRUE(Open());
        EXPECT_EQ(card->m_swVoiceMax, c.swMax) << c.maxSoft;
        EXPECT_EQ(card->m_swVoiceLimit, c.swLimit) << c.maxSoft;
        EXPECT_EQ(Number(kWave, "CurrentSWVoicesLimit"), 256u) << "lowered in memory only";
        card.reset();
        ClearStore();
    }
    ASSERT_TRUE(Open());
    // Values are clamped to the 16..896 range, except that 0 and 976 are kept unchanged.
    const std::pair<DWORD, DWORD> software[] = {{976, 976}, {5, 16}, {0, 0}, {2000, 896}, {300, 300}};
    for (const auto& [given, stored] : software) {
        card->SetSwVoiceLimit(given);
        EXPECT_EQ(card->m_swVoiceLimit, stored) << given;
        EXPECT_EQ(Number(kWave, "CurrentSWVoicesLimit"), stored) << given;
    }
    // Hardware limits are clamped to 16..64 except 0. Each accepted value is both stored and sent
    // to the driver through the extended interface.
    const std::pair<DWORD, DWORD> hardware[] = {{0, 0}, {100, 64}, {3, 16}, {40, 40}};
    for (const auto& [given, stored] : hardware) {
        ClearRequests();
        card->SetHwVoiceLimit(given);
        EXPECT_EQ(Number(kWave, "CurrentHWVoicesLimit"), stored) << given;
        EXPECT_EQ(driver->StateValue("HwVoicesLimit", 999), stored) << given;
        EXPECT_EQ(driver->StateValue("HwVoicesInterface", 0), SYNTH_VOICES_EXTENDED);
    }
    card->SetVoiceAllocation(1);
    // An allocation method of 2 is ignored, so 1 stays in the field and the store.
    card->SetVoiceAllocation(2);
    EXPECT_EQ(card->m_voiceAllocation, 1u);
    EXPECT_EQ(Number(kWave, "VoiceAllocationMethod"), 1u);
}

TEST_F(CardTest, SampleSets) {
    ASSERT_TRUE(Open());
    ClearRequests();
    card->SetSetResident(1);
    // A repeat of the same value sends nothing, so only one PROP_SET_RESIDENT request is logged.
    card->SetSetResident(1);
    EXPECT_EQ(PropertyRequests(), (std::vector<DWORD>{PROP_SET_RESIDENT}));
    EXPECT_EQ(Number(kWave, "StaticImage"), 1u);

    // No custom set known: the default set stays chosen.
    card->SetUseDefaultSet(0);
    EXPECT_EQ(card->m_useDefaultSet, 1u);
    EXPECT_EQ(Number(kWave, "OverrideDefaultSet"), 0u);

    card->SetCustomSetFile("/sets/grand.sf2");
    EXPECT_EQ(ReadText(std::string(kService) + "\\" + kWave, "OverrideSetFilename0"), "/sets/grand.sf2");
    ClearRequests();
    // Once a custom file is known, choosing it sends two requests, with arguments 0 then 1, and
    // the driver loads that file.
    card->SetUseDefaultSet(0);
    EXPECT_EQ(card->m_useDefaultSet, 0u);
    EXPECT_EQ(Number(kWave, "OverrideDefaultSet"), 1u);
    auto log = Requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].args[0], 0u);
    EXPECT_EQ(log[1].args[0], 1u);
    EXPECT_EQ(ReadText(sim::driver::kStateKey, "LoadedSampleSet"), "/sets/grand.sf2");

    Faults("prop:0x70001");
    ClearRequests();
    // After the first request is refused, the second one is never sent.
    card->SetUseDefaultSet(1);
    EXPECT_EQ(Requests().size(), 1u) << "no second request after a refusal";

    // A 300-character path is cut to 255 characters.
    card->SetCustomSetFile(std::string(300, 'p').c_str());
    EXPECT_EQ(std::string(card->m_customSetFile).size(), 255u);

    // A custom set chosen without a file falls back to the default set at the next start.
    card.reset();
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(kService) + "\\" + kWave).c_str(), 0, KEY_ALL_ACCESS, &key);
    RegDeleteValueA(key, "OverrideSetFilename");
    RegCloseKey(key);
    // At the next start a custom set flagged on with its filename value deleted makes the card
    // revert to the default set and store OverrideDefaultSet as 0.
    WriteNumber(kWave, "OverrideDefaultSet", 1);
    ASSERT_TRUE(Open());
    EXPECT_EQ(card->m_useDefaultSet, 1u);
    EXPECT_EQ(Number(kWave, "OverrideDefaultSet"), 0u);
}

TEST_F(CardTest, SpeakerConfigurationsFallBackToWhatTheBoardDrives) {
    struct Case {
        Board board;
        DWORD given, result, type;
    };
    // The value pairs a low byte with upper bits; "wide" is the upper part used by most cases.
    const DWORD wide = 20u << 16;
    // Each result must be one the board can drive, for example a Quad board given wide|5 ends at
    // wide|3 with speaker type 8. Low bytes 6, 3, 4 and 1 map to types 10, 8, 1 and 0. (7<<16)|3
    // on a Six board is kept as given.
    const Case cases[] = {
        {Board::Six, wide | 5, wide | 6, 10}, {Board::Quad, wide | 5, wide | 3, 8}, {Board::Stereo, wide | 5, wide | 4, 1},
        {Board::Quad, 6, 3, 8},               {Board::Six, 2, wide | 4, 1},         {Board::Six, 1, 1, 0},
        {Board::Six, 4, wide | 4, 1},         {Board::Stereo, 3, wide | 4, 1},      {Board::Six, (7u << 16) | 3, (7u << 16) | 3, 8},
    };
    for (const Case& c : cases) {
        UseBoard(c.board);
        ASSERT_TRUE(Open());
        ClearRequests();
        EXPECT_TRUE(card->SetSpeakerConfiguration(c.given));
        EXPECT_EQ(card->m_speakerConfig[0], c.result) << std::hex << c.given;
        EXPECT_EQ(card->m_speakerConfig[1], c.result) << std::hex << c.given;
        // The speaker values sit under the key named by Basics\DriverKey, not under the service
        // key. The driver receives only the low byte, through exactly one request.
        const std::string driverKey = ReadText(std::string(kService) + "\\Algorithms\\Basics", "DriverKey");
        DWORD type = 99, config = 0;
        sim::driver::StoreRead(driverKey + "\\DirectSound\\Speaker Type", "Speaker Type", &type, 4);
        sim::driver::StoreRead(driverKey + "\\DirectSound\\Speaker Configuration", "Speaker Configuration", &config, 4);
        EXPECT_EQ(type, c.type) << std::hex << c.given;
        EXPECT_EQ(config, c.result) << std::hex << c.given;
        EXPECT_EQ(driver->StateValue("SpeakerConfiguration", 0), c.result & 0xFF);
        EXPECT_EQ(PropertyRequests(), (std::vector<DWORD>{PROP_SPEAKER_CONFIG}));
        card.reset();
        ClearStore();
    }
}

TEST_F(CardTest, TheStoredSpeakerConfigurationIsUsedAtStart) {
    DWORD stored = (20u << 16) | 6;
    sim::driver::StoreWrite(std::string(kService) + "\\Algorithms\\Basics", "Speaker Configuration", REG_DWORD, &stored, 4);
    ASSERT_TRUE(Open());
    // A configuration already stored under Algorithms\Basics is taken at Open.
    EXPECT_EQ(card->m_speakerConfig[1], stored);
}

TEST_F(CardTest, SwitchesAndTheirRegistryValues) {
    ASSERT_TRUE(Open());
    card->SetStereoExpansion(1);
    EXPECT_EQ(Number(kBasicsSub, "EnableStereoExpansion"), 1u);
    EXPECT_EQ(driver->StateValue("StereoExpansion", 0), 1u);
    Faults("prop:0x30101");
    // A refused turn-off still clears the field, but the store keeps 1, which is why the value
    // reads 1 again after the restart below.
    card->SetStereoExpansion(0);
    EXPECT_EQ(card->m_stereoExpansion, 0u);
    EXPECT_EQ(Number(kBasicsSub, "EnableStereoExpansion"), 1u) << "refused: the registry keeps the old value";
    Faults("");

    card->SetSpatial3D(1);
    card->SetReverb(1);
    card->SetMp3Acceleration(1);
    EXPECT_EQ(Number(kBasicsSub, "EnableSpatial3D"), 1u);
    EXPECT_EQ(Number(kBasicsSub, "EnableReverb"), 1u);
    EXPECT_EQ(Number(kBasicsSub, "EnableMP3Acceleration"), 1u);
    card->SetNearFx(1);
    card->SetSplashScreen(1);
    DWORD value = 0, type = 0, size = 4;
    HKEY key = nullptr;
    // NearFX lives as a REG_DWORD in a separate key outside the service key.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vantora\\vtds3d", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegQueryValueExA(key, "NearFX", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 1u);

    ClearRequests();
    // Mode 3 is rejected without any request; 2 is both stored and sent.
    card->SetAecMode(3);
    EXPECT_TRUE(PropertyRequests().empty());
    card->SetAecMode(2);
    EXPECT_EQ(Number("Algorithms\\AEC", "AECState"), 2u);
    EXPECT_EQ(driver->StateValue("AecMode", 0), 2u);
    card->m_aecMode = 1;
    // FALSE stores the field's 1, and TRUE then reads it back over the 0, so the field ends at 1.
    card->TransferAecMode(FALSE);
    card->m_aecMode = 0;
    card->TransferAecMode(TRUE);
    EXPECT_EQ(card->m_aecMode, 1u);

    EXPECT_EQ(card->GetGlobalHotKeys(), 0u);
    card->SetGlobalHotKeys(1);
    EXPECT_EQ(card->GetGlobalHotKeys(), 1u);

    // They are read back at the next start.
    card.reset();
    // A new card reads each switch back from the store, including the stereo expansion value kept
    // despite the refusal.
    ASSERT_TRUE(Open());
    EXPECT_EQ(card->m_spatial3D, 1u);
    EXPECT_EQ(card->m_reverb, 1u);
    EXPECT_EQ(card->m_mp3Acceleration, 1u);
    EXPECT_EQ(card->m_stereoExpansion, 1u);
    EXPECT_EQ(card->m_nearFx, 1u);
    EXPECT_EQ(card->m_splashScreen, 1u);
    EXPECT_EQ(card->m_aecMode, 1u);
}

}  // namespace
}  // namespace cardtest
