// The equalizer preset store.

#include <algorithm>

#include "card/tests/CardTestSupport.h"
#include "platform/dev/DriverRequests.h"
#include "sim/driver/SimStore.h"

namespace cardtest {
namespace {

using namespace qm::dev;

// Tests the card mixer's equalizer against the simulated driver and registry store. It covers the
// on switch, signed band gains, loading, saving and deleting presets, the band count read from the
// registry, and the level readout. Each test opens the card, clears the recorded property
// requests, and checks members, the stored GainTable values under the 48000 folder, and the
// requests the driver saw. Faults makes the simulated driver refuse a given property.
const std::string kEq = std::string(kService) + "\\Algorithms\\Equalization";
const std::string kRate = kEq + "\\48000";

std::vector<std::string> Presets(const CCardMixer& card) {
    std::vector<std::string> names;
    for (int i = 0; i < card.GetPresetCount(); ++i)
        names.emplace_back(card.GetPresetName(i));
    return names;
}

// Reads the GainTable of one set in a band folder, such as 10-Bands\CurrentSet.
std::vector<BYTE> Gains(const std::string& folder, const std::string& set) {
    return sim::driver::StoreBinary(kRate + "\\" + folder + "\\" + set, "GainTable");
}

TEST_F(CardTest, SwitchingTheEqualizerWritesTheSwitchAndReloadsTheSet) {
    ASSERT_TRUE(Open());
    ClearRequests();
    card->SetEqEnabled(1);
    // Switching on sends the switch followed by a reload of the set.
    EXPECT_EQ(PropertyRequests(), (std::vector<DWORD>{PROP_EQ_ON, PROP_EQ_RELOAD}));
    EXPECT_EQ(card->IsEqEnabled(), 1u);
    EXPECT_EQ(driver->StateValue("EqualizerOn", 0), 1u);

    // A refused switch is ignored: the registry value is written all the same.
    Faults("prop:0x30302");
    card->SetEqEnabled(0);
    EXPECT_EQ(card->IsEqEnabled(), 0u);
    EXPECT_EQ(driver->StateValue("EqualizerOn", 0), 1u);

    // GetEqPeakMeters restores the member from the stored state, so the cleared member reads back
    // as 1.
    card->SetEqPeakMeters(1);
    card->m_peakMetersOn = 0;
    EXPECT_EQ(card->GetEqPeakMeters(), 1u);
    EXPECT_EQ(card->m_peakMetersOn, 1u);
}

TEST_F(CardTest, BandGainsAreStoredAsSignedBytesAndApplied) {
    ASSERT_TRUE(Open());
    ClearRequests();
    EXPECT_EQ(card->SetBandGain(3, -4), 0);
    EXPECT_EQ(card->GetBandGain(3), -4);
    std::vector<BYTE> gains = Gains("10-Bands", "CurrentSet");
    ASSERT_EQ(gains.size(), 10u);
    // -4 is stored as a byte: 256 - 4 = 0xFC.
    EXPECT_EQ(gains[3], 0xFC);
    EXPECT_EQ(PropertyRequests(), (std::vector<DWORD>{PROP_EQ_RELOAD}));
    EXPECT_EQ(driver->LoadedGains()[3], -4);
    // The page's ten bands stay inside the tables whatever the band count.
    EXPECT_EQ(card->GetBandGain(10), 0);
    card->SetBandGain(12, 5);
    EXPECT_EQ(card->GetBandGain(12), 0);
}

TEST_F(CardTest, ApplyEqualizerFailsWhenTheReloadIsRefused) {
    ASSERT_TRUE(Open());
    Faults("prop:0x30300");
    card->m_gainTable[0] = 7;
    // The current set is written before the reload, so the registry already holds the new gain
    // when the apply fails.
    EXPECT_FALSE(card->ApplyEqualizer());
    EXPECT_EQ(Gains("10-Bands", "CurrentSet")[0], 7) << "the registry already holds the new set";

    CCardMixer unopened;
    EXPECT_FALSE(unopened.ApplyEqualizer()) << "no tables yet";
    EXPECT_FALSE(unopened.SavePreset("x"));
    EXPECT_FALSE(unopened.DeletePreset("x"));
}

TEST_F(CardTest, LoadingAPresetAppliesItsTables) {
    ASSERT_TRUE(Open());
    // The default store lists these six presets in this order.
    EXPECT_EQ(Presets(*card), (std::vector<std::string>{"Flat", "Rock", "Pop", "Jazz", "Classical", "Bass Boost"}));
    ClearRequests();
    ASSERT_TRUE(card->LoadPreset("Rock", TRUE));
    EXPECT_EQ(card->m_presetName, "Rock");
    EXPECT_EQ(card->GetBandGain(0), 5);
    EXPECT_EQ(Gains("10-Bands", "CurrentSet"), Gains("10-Bands", "Rock"));
    EXPECT_EQ(ReadText(kRate + "\\10-Bands\\CurrentSet", "Name"), "Rock");
    EXPECT_EQ(PropertyRequests(), (std::vector<DWORD>{PROP_EQ_RELOAD}));
    EXPECT_TRUE(card->HasNamedCurrentSet());

    // A name that does not exist changes nothing but writes and reloads the current set again.
    ClearRequests();
    ASSERT_TRUE(card->LoadPreset("Nope", TRUE));
    EXPECT_EQ(card->m_presetName, "Rock");
    EXPECT_EQ(card->GetBandGain(0), 5);
    EXPECT_EQ(PropertyRequests(), (std::vector<DWORD>{PROP_EQ_RELOAD}));

    // Without apply the tables come from the current set whatever the name.
    ASSERT_TRUE(card->LoadPreset("Pop", FALSE));
    EXPECT_EQ(card->m_presetName, "Pop");
    EXPECT_EQ(card->GetBandGain(0), 5);
}

TEST_F(CardTest, TheBandCountComesFromTheRegistry) {
    struct Case {
        DWORD current, maximum, bands;
        const char* folder;
    };
    // Current 7 with maximum 10 gives 2 bands; current 10 over maximum 5 gives 5; current 5 within
    // 10 stays 5; maximum 0 gives 2. The folder name follows the band count.
    const Case cases[] = {{7, 10, 2, "2-Bands"}, {10, 5, 5, "5-Bands"}, {5, 10, 5, "5-Bands"}, {10, 0, 2, "2-Bands"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Open());
        sim::driver::StoreWriteBinary(kRate, "CurrentNoOfBands", &c.current, 4);
        sim::driver::StoreWriteBinary(kRate, "MaxNoOfBands", &c.maximum, 4);
        ASSERT_TRUE(card->LoadPreset(nullptr, FALSE));
        EXPECT_EQ(card->m_bandCount, c.bands) << c.current << "/" << c.maximum;
        EXPECT_EQ(card->m_presetName, "Flat");
        for (int b = 0; b < 10; ++b)
            card->SetBandGain(b, b == 1 ? 3 : 0);  // the page always works with ten bands
        std::vector<BYTE> gains = Gains(c.folder, "CurrentSet");
        ASSERT_EQ(gains.size(), c.bands) << c.folder;
        EXPECT_EQ(gains[1], 3);
        DWORD levels[10];
        // Reading ten levels succeeds only when ten bands are in use, while reading exactly the
        // band count always succeeds.
        EXPECT_EQ(card->ReadEqLevels(levels, 10) != 0, c.bands == 10);
        EXPECT_TRUE(card->ReadEqLevels(levels, static_cast<int>(c.bands)));
        // Resetting the card and clearing the store makes each case start from a fresh open.
        card.reset();
        ClearStore();
    }
}

TEST_F(CardTest, LevelsComeFromTheDriverAndFollowTheGains) {
    double now = 3.5;
    // A fixed clock keeps the simulated levels steady between the two reads.
    driver->SetClock([&] { return now; });
    ASSERT_TRUE(Open());
    card->SetEqEnabled(1);
    card->SetBandGain(5, 10);
    DWORD loud[10] = {};
    ASSERT_TRUE(card->ReadEqLevels(loud, 10));
    card->SetBandGain(5, -10);
    DWORD quiet[10] = {};
    ASSERT_TRUE(card->ReadEqLevels(quiet, 10));
    // Raising band 5 from -10 to +10 makes its level more than five times larger, and band 0 is
    // unaffected.
    EXPECT_GT(loud[5], 5 * quiet[5]);
    EXPECT_EQ(loud[0], quiet[0]);

    ClearRequests();
    DWORD five[5];
    EXPECT_FALSE(card->ReadEqLevels(five, 5));
    EXPECT_TRUE(PropertyRequests().empty()) << "a wrong count sends nothing";
    Faults("prop:0x30304");
    DWORD kept[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_TRUE(card->ReadEqLevels(kept, 10)) << "true whatever the status";
    // A failed status leaves the caller's array untouched.
    EXPECT_EQ(kept[9], 10u);
}

TEST_F(CardTest, SavingAndDeletingPresets) {
    ASSERT_TRUE(Open());
    card->SetBandGain(0, -7);
    ASSERT_TRUE(card->SavePreset("Mine"));
    EXPECT_EQ(card->m_presetName, "Mine");
    EXPECT_EQ(Presets(*card).back(), "Mine");
    EXPECT_EQ(static_cast<signed char>(Gains("10-Bands", "Mine")[0]), -7);
    DWORD flags = 0;
    ASSERT_TRUE(sim::driver::StoreRead(kRate + "\\10-Bands\\Mine", "Flags", &flags, 4));
    // A saved preset is stored with flags 1.
    EXPECT_EQ(flags, 1u);

    // Saving again under an existing name overwrites its tables and keeps the list.
    const size_t count = Presets(*card).size();
    card->SetBandGain(0, 2);
    // A null name saves under the current preset name, which is Mine here.
    ASSERT_TRUE(card->SavePreset(nullptr));
    EXPECT_EQ(Presets(*card).size(), count);
    EXPECT_EQ(Gains("10-Bands", "Mine")[0], 2);

    // The current set's key never shows as a preset; a key whose stored name differs from it in
    // letter case does (names are compared exactly).
    std::vector<std::string> names = Presets(*card);
    EXPECT_EQ(std::count(names.begin(), names.end(), "CurrentSet"), 0);
    // Deleting CurrentSet and writing a lowercase currentset key shows that only the exact name is
    // hidden from the list.
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, (kRate + "\\10-Bands\\CurrentSet").c_str());
    sim::driver::StoreWriteBinary(kRate + "\\10-Bands\\currentset", "GainTable", "\0\0\0\0\0\0\0\0\0\0", 10);
    card->LoadPreset(nullptr, FALSE);
    names = Presets(*card);
    EXPECT_EQ(std::count(names.begin(), names.end(), "currentset"), 1);
    card->LoadPreset("Mine", FALSE);

    // Deleting the current preset loads and applies the first remaining one.
    ASSERT_TRUE(card->DeletePreset(nullptr));
    EXPECT_EQ(card->m_presetName, "Flat");
    EXPECT_EQ(Gains("10-Bands", "CurrentSet"), Gains("10-Bands", "Flat"));
    // Mine is already gone, so deleting it again fails.
    EXPECT_FALSE(card->DeletePreset("Mine"));
    EXPECT_FALSE(card->SavePreset(std::string(100, 'x').c_str())) << "names fit 99 characters";

    // The last remaining preset cannot be deleted.
    while (card->GetPresetCount() > 1)
        ASSERT_TRUE(card->DeletePreset(card->GetPresetName(card->GetPresetCount() - 1)));
    // With one preset left, deleting the current one fails and the count stays at 1.
    EXPECT_FALSE(card->DeletePreset(nullptr));
    EXPECT_EQ(card->GetPresetCount(), 1);
}

}  // namespace
}  // namespace cardtest
