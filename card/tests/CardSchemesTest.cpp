// Source positioning schemes.

#include <cstring>

#include "card/tests/CardTestSupport.h"
#include "platform/dev/DriverRequests.h"
#include "sim/driver/SimStore.h"

namespace cardtest {
namespace {

using namespace qm::dev;

// Tests how the card object keeps source-positioning schemes under kPos in the simulated store. A
// scheme is a named subkey holding a 19-byte BalanceTable and a 19-byte FaderTable, and the
// CurrentScheme subkey mirrors the last scheme saved or loaded, with its Name value. SaveScheme
// writes a named key and CurrentScheme. SelectScheme re-reads the scheme list and m_schemeName
// from the store. LoadScheme copies a stored scheme into caller buffers and into CurrentScheme.
// The fixture's starting store holds three schemes: Default, Stage and Surround.
const std::string kPos = std::string(kService) + "\\Algorithms\\Source Positioning";

// Reads a binary value straight from the simulated store, bypassing the card, so the checks see
// what was actually persisted.
std::vector<BYTE> Table(const std::string& scheme, const char* name) {
    return sim::driver::StoreBinary(kPos + "\\" + scheme, name);
}

// One PROP_SOURCE_POSITION request is sent. 0x140 reaches the driver as 0x40 because only its low
// byte is kept, while 0x20 already fits in a byte and passes unchanged.
TEST_F(CardTest, PositionsGoToTheDriverAsLowBytes) {
    ASSERT_TRUE(Open());
    ClearRequests();
    EXPECT_TRUE(card->SendSourcePosition(5, 0x140, 0x20));
    auto log = Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].property, PROP_SOURCE_POSITION);
    EXPECT_EQ(log[0].args[0], 5u);
    EXPECT_EQ(log[0].args[1], 0x40u);
    EXPECT_EQ(log[0].args[2], 0x20u);
    EXPECT_EQ(driver->SourcePosition(5), (std::pair<BYTE, BYTE>{0x40, 0x20}));
    Faults("prop:0x5010F");
    // With a fault armed the call still returns true, so a caller cannot detect a refused position
    // from the return value.
    EXPECT_TRUE(card->SendSourcePosition(6, 1, 1)) << "a refusal is ignored";
}

TEST_F(CardTest, SavingAndLoadingSchemes) {
    ASSERT_TRUE(Open());
    BYTE balance[19], fader[19];
    for (int i = 0; i < 19; ++i) {
        balance[i] = static_cast<BYTE>(i);
        fader[i] = static_cast<BYTE>(100 + i);
    }
    // A length other than 19 is refused and no key is created. The successful save below also
    // returns 0, so only the store tells the two outcomes apart.
    EXPECT_EQ(card->SaveScheme(balance, fader, 18, "Bad"), 0);
    EXPECT_FALSE(sim::driver::StoreKeyExists(kPos + "\\Bad"));

    EXPECT_EQ(card->SaveScheme(balance, fader, 19, "Mine"), 0);
    EXPECT_EQ(Table("Mine", "BalanceTable"), std::vector<BYTE>(balance, balance + 19));
    // The same save also lands in CurrentScheme; it is checked here through its fader table and
    // its Name value.
    EXPECT_EQ(Table("CurrentScheme", "FaderTable"), std::vector<BYTE>(fader, fader + 19));
    EXPECT_EQ(ReadText(kPos + "\\CurrentScheme", "Name"), "Mine");
    // Saving touches neither the cached list nor m_schemeName. Only SelectScheme(nullptr) re-reads
    // them, after which Mine is current and the count rises from 3 to 4.
    EXPECT_EQ(card->GetSchemeCount(), 3) << "the list is not changed by saving";
    EXPECT_EQ(card->m_schemeName, "Default");

    ASSERT_TRUE(card->SelectScheme(nullptr));
    EXPECT_EQ(card->m_schemeName, "Mine");
    EXPECT_EQ(card->GetSchemeCount(), 4);
    ASSERT_TRUE(card->SetSchemeFlags(0x60, "Mine"));
    EXPECT_TRUE(card->IsSchemeUnchanged());
    BYTE changed[19];
    std::memcpy(changed, fader, 19);
    changed[4] ^= 1;
    // This saves to the current scheme with no balance table and no name, using a fader table that
    // differs in one bit of entry 4. That alone turns IsSchemeUnchanged from true to false.
    card->SaveScheme(nullptr, changed, 19, nullptr);
    EXPECT_FALSE(card->IsSchemeUnchanged());

    BYTE b[19] = {}, f[19] = {};
    // Loading by name fills b and f and rewrites CurrentScheme, whose Name becomes Stage.
    ASSERT_TRUE(card->LoadScheme(b, f, 19, "Stage"));
    EXPECT_EQ(Table("CurrentScheme", "BalanceTable"), std::vector<BYTE>(b, b + 19));
    EXPECT_EQ(ReadText(kPos + "\\CurrentScheme", "Name"), "Stage");
    // A null name loads whatever CurrentScheme holds, and m_schemeName follows it. After both
    // loads of Stage, GetSchemeFlags still returns the 0x60 set earlier.
    ASSERT_TRUE(card->LoadScheme(b, f, 19, nullptr));
    EXPECT_EQ(card->m_schemeName, "Stage");
    DWORD flags = 0;
    ASSERT_TRUE(card->GetSchemeFlags(&flags));
    EXPECT_EQ(flags, 0x60u);
}

TEST_F(CardTest, AnIncompleteSchemeLoadsTheDefaults) {
    ASSERT_TRUE(Open());
    BYTE balance[19];
    std::memset(balance, 9, 19);
    // A scheme saved with a null fader table is incomplete.
    card->SaveScheme(balance, nullptr, 19, "Half");  // no fader table
    BYTE b[19], f[19];
    std::memset(f, 7, 19);
    // Loading it returns false but still overwrites both buffers with defaults: 0x40 in every
    // balance byte and 0 in every fader byte, replacing the 7s placed in f. An unknown name and a
    // length of 20 also fail.
    EXPECT_FALSE(card->LoadScheme(b, f, 19, "Half"));
    EXPECT_EQ(std::vector<BYTE>(b, b + 19), std::vector<BYTE>(19, 0x40));
    EXPECT_EQ(std::vector<BYTE>(f, f + 19), std::vector<BYTE>(19, 0));
    EXPECT_FALSE(card->LoadScheme(b, f, 19, "Missing"));
    EXPECT_FALSE(card->LoadScheme(b, f, 20, nullptr));
}

TEST_F(CardTest, SchemeListAndNameWithoutStoredSchemes) {
    ASSERT_TRUE(Open());
    for (const char* name : {"Default", "Stage", "Surround"})
        ASSERT_TRUE(card->DeleteScheme(name));
    // A null or empty name is refused. The empty name leaves CurrentScheme in place, and a second
    // delete of Stage fails because it is already gone.
    EXPECT_FALSE(card->DeleteScheme(nullptr));
    EXPECT_FALSE(card->DeleteScheme(""));
    EXPECT_TRUE(sim::driver::StoreKeyExists(kPos + "\\CurrentScheme")) << "an empty name deletes nothing";
    EXPECT_FALSE(card->DeleteScheme("Stage"));
    EXPECT_EQ(card->GetSchemeCount(), 0);
    EXPECT_EQ(card->GetSchemeName(0), nullptr);

    // Only "CurrentScheme" is left: no list, the name comes from it, or is "Default".
    sim::driver::StoreWriteText(kPos + "\\CurrentScheme", "Name", "Kept");
    // With no scheme listed, SelectScheme returns false but still sets m_schemeName: from
    // CurrentScheme's Name while that key exists, otherwise to Default.
    EXPECT_FALSE(card->SelectScheme(nullptr));
    EXPECT_EQ(card->m_schemeName, "Kept");
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, (kPos + "\\CurrentScheme").c_str());
    EXPECT_FALSE(card->SelectScheme(nullptr));
    EXPECT_EQ(card->m_schemeName, "Default");
    // Without a current name the first stored scheme is taken.
    BYTE t[19] = {};
    card->SaveScheme(t, t, 19, "Alpha");
    // Alpha is saved and CurrentScheme is removed. Saving Beta recreates CurrentScheme, and its
    // Name is then deleted, so selection must fall back to the first stored scheme (Alpha) and
    // returns true.
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, (kPos + "\\CurrentScheme").c_str());
    card->SaveScheme(t, t, 19, "Beta");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kPos + "\\CurrentScheme").c_str(), 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    RegDeleteValueA(key, "Name");
    RegCloseKey(key);
    EXPECT_TRUE(card->SelectScheme(nullptr));
    EXPECT_EQ(card->m_schemeName, "Alpha");
}

}  // namespace
}  // namespace cardtest
