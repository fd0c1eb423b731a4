// CRegistryKey: the operations and the edge cases callers rely on.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sys/AppIdentity.h"
#include "platform/sys/RegistryStore.h"
#include "settings/CRegistryKey.h"

namespace {

// The tests' own key below HKEY_CURRENT_USER; SetUp deletes it with everything below it, so each
// test starts with neither values nor subkeys there.
constexpr const char* kBase = "Software\\QmKeyTest";

// Each test gets `key` pointed at kBase under HKEY_CURRENT_USER. TearDown then checks that the
// body left no key handle open.
class RegistryKey : public ::testing::Test {
protected:
    void SetUp() override {
        // ERROR_FILE_NOT_FOUND is accepted because the key exists only when an earlier run or test
        // left it behind.
        LSTATUS s = SHDeleteKeyA(HKEY_CURRENT_USER, kBase);
        ASSERT_TRUE(s == ERROR_SUCCESS || s == ERROR_FILE_NOT_FOUND) << s;
        ASSERT_TRUE(key.SetRoot(HKEY_CURRENT_USER, kBase));
        // This is taken after SetRoot, so the count covers only the operations in the test body.
        handlesBefore = qm::sys::OpenKeyHandleCount();
    }
    // Every operation closes what it opened, whether it succeeded or not.
    void TearDown() override { EXPECT_EQ(handlesBefore, qm::sys::OpenKeyHandleCount()); }
    std::size_t handlesBefore = 0;
    CRegistryKey key;
};

// `named` is built after both names are set, and its path joins them as Software\<key>\<profile>.
// Only the registry key name is set back afterwards.
TEST_F(RegistryKey, DefaultsToTheApplicationsKey) {
    CRegistryKey plain;
    EXPECT_EQ(HKEY_LOCAL_MACHINE, plain.GetRoot());
    EXPECT_EQ("Software\\Quelmark\\" + qm::sys::AppProfileName(), plain.GetPath());
    qm::sys::SetAppRegistryKey("Maker");
    qm::sys::SetAppProfileName("Panel");
    CRegistryKey named;
    EXPECT_EQ("Software\\Maker\\Panel", named.GetPath());
    qm::sys::SetAppRegistryKey("");
}

TEST_F(RegistryKey, SetRootTakesOnlyTheFiveRoots) {
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG}) {
        CRegistryKey k;
        EXPECT_TRUE(k.SetRoot(root, "A\\B"));
        EXPECT_EQ(root, k.GetRoot());
        EXPECT_EQ("A\\B", k.GetPath());
    }
    CRegistryKey k;
    ASSERT_TRUE(k.SetRoot(HKEY_USERS, "Kept"));
    // The bad roots are the performance-data root, a null handle and an arbitrary value. Each one
    // is refused and leaves the root and path that were set before.
    for (HKEY bad : {HKEY_PERFORMANCE_DATA, static_cast<HKEY>(nullptr), reinterpret_cast<HKEY>(0x1234)}) {
        EXPECT_FALSE(k.SetRoot(bad, "Other"));
        EXPECT_EQ(HKEY_USERS, k.GetRoot());
        EXPECT_EQ("Kept", k.GetPath());
    }
}

TEST_F(RegistryKey, ValuesRoundTripByType) {
    DWORD gain = 0x01020304;
    ASSERT_TRUE(key.SetBinary("Gain", &gain, sizeof gain, "Algorithms\\Equalization"));
    ASSERT_TRUE(key.SetDword("Flags", 7, "Schemes"));
    ASSERT_TRUE(key.SetString("Name", "Rock", "Schemes"));

    DWORD read = 0;
    // The value name and the subpath are written in another case than at 379, so this read passes
    // only when both are matched without regard to case.
    EXPECT_TRUE(key.QueryValue("gain", &read, sizeof read, "algorithms\\equalization"));
    EXPECT_EQ(gain, read);
    EXPECT_TRUE(key.QueryDword("Flags", &read, "Schemes"));
    EXPECT_EQ(7u, read);
    char text[16];
    EXPECT_TRUE(key.QueryString("Name", text, sizeof text, "Schemes"));
    EXPECT_STREQ("Rock", text);
    // QueryValue reads the REG_SZ value stored by SetString, so it does not check the stored type.
    EXPECT_TRUE(key.QueryValue("Name", text, sizeof text, "Schemes")) << "any stored type is accepted";

    CRegistryKey direct;
    ASSERT_TRUE(direct.SetRoot(HKEY_CURRENT_USER, "Software\\QmKeyTest\\Schemes"));
    // `direct` names the Schemes key as its base path, so the null subpath reaches the value that
    // SetDword stored through the "Schemes" subpath.
    EXPECT_TRUE(direct.QueryDword("FLAGS", &read)) << "a null subpath uses the base path";
    EXPECT_TRUE(direct.DeleteValue("flags"));
    EXPECT_FALSE(direct.QueryDword("Flags", &read));
    // A second delete of the same value fails because the value is already gone.
    EXPECT_FALSE(direct.DeleteValue("Flags"));
}

// The failure rows: each leaves the caller's buffer as it was.
TEST_F(RegistryKey, FailedReadsLeaveTheBuffer) {
    ASSERT_TRUE(key.SetString("Long", "longer than four"));
    ASSERT_TRUE(key.SetBinary("Bytes", "\x01\x02\x03\x04\x05\x06", 6));
    struct Case {
        const char* what;
        const char* name;
        DWORD capacity;
        const char* subPath;
    } cases[] = {
        {"text longer than the buffer", "Long", 4, nullptr},
        {"binary longer than the buffer", "Bytes", 4, nullptr},
        {"missing value", "Nothing", 4, nullptr},
        {"missing key", "Long", 64, "Nowhere"},
    };
    for (const auto& c : cases) {
        char buffer[64];
        // The buffer is filled with 'z' so that any byte a failing read writes shows up in the
        // comparison at 421.
        std::memset(buffer, 'z', sizeof buffer);
        EXPECT_FALSE(key.QueryValue(c.name, buffer, c.capacity, c.subPath)) << c.what;
        EXPECT_FALSE(key.QueryString(c.name, buffer, c.capacity, c.subPath)) << c.what;
        EXPECT_EQ(std::string(64, 'z'), std::string(buffer, 64)) << c.what;
    }
    DWORD d = 99;
    // "Long" holds text, so QueryDword fails on it and d keeps 99.
    EXPECT_FALSE(key.QueryDword("Long", &d));
    EXPECT_EQ(99u, d);
    // Without somewhere to put the value a read is not a success.
    ASSERT_TRUE(key.SetDword("Small", 1));
    EXPECT_FALSE(key.QueryValue("Small", nullptr, 4));
    EXPECT_FALSE(key.QueryDword("Small", nullptr));
    EXPECT_FALSE(key.QueryString("Small", nullptr, 4));
    EXPECT_FALSE(key.SetString("Text", nullptr));
}

TEST_F(RegistryKey, QueryStringAlwaysEndsTheText) {
    HKEY k;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CURRENT_USER, kBase, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr));
    // The value is stored with four bytes and no terminator, written past CRegistryKey.
    // QueryString therefore has to add the zero itself.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>("abcd"), 4));
    RegCloseKey(k);
    char text[8];
    std::memset(text, 'z', sizeof text);
    // Capacity 5 leaves room for the four characters plus the terminator. With capacity 4 at 444
    // there is no room, so the read fails.
    EXPECT_TRUE(key.QueryString("Bare", text, 5));
    EXPECT_STREQ("abcd", text);
    EXPECT_FALSE(key.QueryString("Bare", text, 4)) << "no room for the terminator";
}

TEST_F(RegistryKey, SettersCreateTheWholePath) {
    // One call creates three levels. The counts show exactly one child at each level and the value
    // at the bottom.
    ASSERT_TRUE(key.SetBinary("v", "\x01", 1, "One\\Two\\Three"));
    EXPECT_EQ(1, key.CountSubKeys());
    EXPECT_EQ(1, key.CountSubKeys("One\\Two"));
    EXPECT_EQ(1, key.CountValues("One\\Two\\Three"));
}

TEST_F(RegistryKey, SubKeys) {
    // CreateSubKey only opens the effective key, unlike the setters, so a missing subpath fails. A
    // count on that subpath at 456 gives -1.
    EXPECT_FALSE(key.CreateSubKey("Child", "Missing")) << "the effective key must exist";
    EXPECT_EQ(-1, key.CountSubKeys("Missing"));
    // SetDword creates the base key, which the CreateSubKey calls below need.
    ASSERT_TRUE(key.SetDword("x", 1));
    EXPECT_FALSE(key.CreateSubKey(nullptr));
    EXPECT_FALSE(key.DeleteSubKey(nullptr));
    EXPECT_TRUE(key.CreateSubKey("User sets"));
    EXPECT_TRUE(key.CreateSubKey("Default sets"));
    EXPECT_TRUE(key.SetDword("deep", 1, "User sets\\A\\B"));
    EXPECT_EQ(2, key.CountSubKeys());
    // The name is given in another case, and the key has a two-level subtree below it that is
    // deleted with it.
    EXPECT_TRUE(key.DeleteSubKey("user sets")) << "removes everything below it";
    EXPECT_EQ(1, key.CountSubKeys());
    EXPECT_EQ(-1, key.CountValues("User sets\\A\\B"));
    EXPECT_FALSE(key.DeleteSubKey("User sets"));
}

TEST_F(RegistryKey, CountsAndEnumeration) {
    // The buffer is preset so 477 can show that failed enumerations leave it untouched.
    char name[32] = "unchanged";
    EXPECT_EQ(-1, key.CountSubKeys("Missing"));
    EXPECT_EQ(-1, key.CountValues("Missing"));
    EXPECT_EQ(-1, key.QueryCount(0, "Missing"));
    EXPECT_FALSE(key.EnumSubKeyName(0, name, sizeof name, "Missing"));
    EXPECT_FALSE(key.EnumValueName(0, name, sizeof name, "Missing"));
    EXPECT_STREQ("unchanged", name);

    // Values and subkeys are written out of alphabetical order. The loop at 489 expects them back
    // in the order they were created.
    ASSERT_TRUE(key.SetDword("Second", 2, "Sets"));
    ASSERT_TRUE(key.SetDword("First", 1, "Sets"));
    ASSERT_TRUE(key.CreateSubKey("Warm", "Sets"));
    ASSERT_TRUE(key.CreateSubKey("Cold", "Sets"));
    EXPECT_EQ(2, key.CountValues("Sets"));
    EXPECT_EQ(2, key.CountSubKeys("Sets"));
    EXPECT_EQ(0, key.QueryCount(2, "Sets")) << "an unknown kind counts nothing";

    const char* values[] = {"Second", "First"};
    const char* keys[] = {"Warm", "Cold"};
    for (DWORD i = 0; i < 2; ++i) {
        EXPECT_TRUE(key.EnumValueName(i, name, sizeof name, "Sets"));
        EXPECT_STREQ(values[i], name);
        EXPECT_TRUE(key.EnumSubKeyName(i, name, sizeof name, "Sets"));
        EXPECT_STREQ(keys[i], name);
    }
    EXPECT_FALSE(key.EnumValueName(2, name, sizeof name, "Sets"));
    EXPECT_FALSE(key.EnumSubKeyName(2, name, sizeof name, "Sets"));
    // Capacity 3 cannot hold "Second" and its terminator, so the enumeration fails.
    EXPECT_FALSE(key.EnumValueName(0, name, 3, "Sets")) << "a name longer than the buffer";
}

}  // namespace
