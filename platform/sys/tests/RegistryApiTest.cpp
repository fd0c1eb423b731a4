// The Reg* functions against the store: names, types, sizes, enumeration, deletion, handles.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sys/Registry.h"

namespace {

// Every test works below this key of HKEY_CURRENT_USER; SetUp deletes and recreates it, so each
// test starts from an empty key whatever an earlier run left behind.
constexpr const char* kBase = "Software\\QmApiTest";

class RegistryApi : public ::testing::Test {
protected:
    // SHDeleteKeyA removes the whole tree, and ERROR_FILE_NOT_FOUND is accepted because on a first
    // run there is nothing to delete; base_ is then opened with full access for the test body.
    void SetUp() override {
        LSTATUS s = SHDeleteKeyA(HKEY_CURRENT_USER, kBase);
        ASSERT_TRUE(s == ERROR_SUCCESS || s == ERROR_FILE_NOT_FOUND) << s;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kBase, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                                 &base_, nullptr));
    }
    // Only the handle is released; the key and its contents stay in the store until the next SetUp
    // deletes them.
    void TearDown() override { RegCloseKey(base_); }

    // An ASSERT failing here returns only from this helper, so gtest records the failure but the
    // calling test goes on.
    void Set(HKEY key, const char* name, DWORD type, std::vector<BYTE> data) {
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())));
    }
    // Asks for index 0, 1, 2 and so on until a call stops succeeding; size is reset before each
    // call because on success it is overwritten with the name length without the terminator, which
    // is then used to build the string.
    std::vector<std::string> ValueNames(HKEY key) {
        std::vector<std::string> names;
        char name[64];
        for (DWORD i = 0;; ++i) {
            DWORD size = sizeof name;
            if (RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.emplace_back(name, size);
        }
        return names;
    }
    // The same walk as ValueNames, over subkeys, with room for 255 characters and the terminator.
    std::vector<std::string> SubKeyNames(HKEY key) {
        std::vector<std::string> names;
        char name[256];
        for (DWORD i = 0;; ++i) {
            DWORD size = sizeof name;
            if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.emplace_back(name, size);
        }
        return names;
    }

    HKEY base_ = nullptr;
};

// The nested path is made in one call, so both Alpha and Beta are new; the disposition reports on
// the last one.
TEST_F(RegistryApi, NamesAreCaseInsensitiveAndKeepTheirFirstSpelling) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(base_, "Alpha\\Beta", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition));
    EXPECT_EQ(REG_CREATED_NEW_KEY, disposition);
    Set(key, "Level", REG_DWORD, {1, 0, 0, 0});
    RegCloseKey(key);

    // A full path from the root, in other letter case, reaches the same key at every level, so the
    // disposition says it was opened, not created.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\qmapitest\\ALPHA\\beta", 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, &disposition));
    EXPECT_EQ(REG_OPENED_EXISTING_KEY, disposition);
    // LEVEL replaces the value Level: the type and data change, but the listing below still shows
    // the first spelling.
    Set(key, "LEVEL", REG_BINARY, {7, 8});
    EXPECT_EQ(std::vector<std::string>{"Level"}, ValueNames(key));
    DWORD type = 0;
    BYTE data[8];
    DWORD size = sizeof data;
    // Queried as level; the 2 bytes and REG_BINARY type come from the second write, not the first
    // 4-byte DWORD.
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "level", nullptr, &type, data, &size));
    EXPECT_EQ(REG_BINARY, type);
    EXPECT_EQ(2u, size);
    RegCloseKey(key);

    HKEY alpha = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(base_, "alpha", 0, KEY_ALL_ACCESS, &alpha));
    // The subkey keeps the spelling it was created with, although it was last opened as beta.
    EXPECT_EQ(std::vector<std::string>{"Beta"}, SubKeyNames(alpha));
    RegCloseKey(alpha);
}

// Text is stored as 6 bytes, five letters and the terminator, and is read back as TEXT, so the
// lookup also ignores case.
TEST_F(RegistryApi, QueryValueFollowsTheSizeConventions) {
    Set(base_, "Text", REG_SZ, {'a', 'b', 'c', 'd', 'e', 0});
    struct Case {
        const char* what;
        bool passData;
        bool passSize;
        DWORD capacity;
        LSTATUS result;
        DWORD sizeAfter;
    } cases[] = {
        {"size only", false, true, 0, ERROR_SUCCESS, 6},
        {"exact buffer", true, true, 6, ERROR_SUCCESS, 6},
        {"larger buffer", true, true, 64, ERROR_SUCCESS, 6},
        {"short buffer", true, true, 4, ERROR_MORE_DATA, 6},
        {"buffer without size", true, false, 0, ERROR_INVALID_PARAMETER, 0},
        {"neither", false, false, 0, ERROR_SUCCESS, 0},
    };
    for (const auto& c : cases) {
        BYTE buffer[64];
        // The fill byte shows which bytes a call wrote; untouched bytes keep 0x5A.
        std::memset(buffer, 0x5A, sizeof buffer);
        DWORD size = c.capacity, type = 0;
        LSTATUS s = RegQueryValueExA(base_, "TEXT", nullptr, &type, c.passData ? buffer : nullptr,
                                     c.passSize ? &size : nullptr);
        EXPECT_EQ(c.result, s) << c.what;
        // Without a size pointer there is no size to check, and the invalid-parameter case passes
        // none.
        if (c.passSize && c.result != ERROR_INVALID_PARAMETER) {
            EXPECT_EQ(c.sizeAfter, size) << c.what;
        }
        if (c.result == ERROR_SUCCESS && c.passData) {
            // The stored terminator is copied too, so the buffer reads as a C string.
            EXPECT_STREQ("abcde", reinterpret_cast<char*>(buffer)) << c.what;
        }
        if (c.result == ERROR_MORE_DATA) {
            // On ERROR_MORE_DATA the size holds the 6 bytes needed, checked above, and no partial
            // data is copied.
            EXPECT_EQ(0x5A, buffer[0]) << c.what << ": a short buffer is left alone";
        }
    }
    DWORD size = 4;
    BYTE buffer[4];
    // A missing value fails before the null type pointer or the buffer matter.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(base_, "Missing", nullptr, nullptr, buffer, &size));
}

// Data is stored exactly as given: the two-byte REG_DWORD and the REG_SZ without a terminator come
// back at their own lengths, nothing is padded or terminated, the empty name is the default value,
// and a type number outside the REG_* constants is kept.
TEST_F(RegistryApi, StoresEveryTypeAndSizeFaithfully) {
    struct Case {
        const char* name;
        DWORD type;
        std::vector<BYTE> data;
    } cases[] = {
        {"", REG_SZ, {'d', 0}},  // the default value
        {"Empty", REG_BINARY, {}},
        {"Expand", REG_EXPAND_SZ, {'%', 'X', '%', 0}},
        {"Odd type", 0x12345678, {1, 2, 3}},
        {"Short dword", REG_DWORD, {9, 9}},
        {"No terminator", REG_SZ, {'a', 'b'}},
        {"Zeros", REG_BINARY, std::vector<BYTE>(1000, 0)},
    };
    for (const auto& c : cases)
        Set(base_, c.name, c.type, c.data);
    for (const auto& c : cases) {
        // 2000 bytes exceeds the largest case of 1000, so every read succeeds in one call;
        // resizing to the returned size makes the comparison check the length as well as the
        // bytes.
        std::vector<BYTE> data(2000);
        DWORD size = static_cast<DWORD>(data.size()), type = 0;
        ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(base_, c.name, nullptr, &type, data.data(), &size)) << c.name;
        data.resize(size);
        EXPECT_EQ(c.type, type) << c.name;
        EXPECT_EQ(c.data, data) << c.name;
    }
    // Size only, with a null name: the 2 bytes are 'd' and its terminator from the empty-name
    // case.
    DWORD size = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(base_, nullptr, nullptr, nullptr, nullptr, &size))
        << "a null name is the default value";
    EXPECT_EQ(2u, size);
}

// Values and subkeys are listed in the order they were first created, not sorted.
TEST_F(RegistryApi, EnumeratesInCreationOrderAndOverwritesKeepTheirPlace) {
    for (const char* name : {"c", "a", "b"})
        Set(base_, name, REG_DWORD, {1, 0, 0, 0});
    // A was first written as a, so this replaces a's data in place and the listing keeps c, a, b.
    Set(base_, "A", REG_DWORD, {2, 0, 0, 0});
    EXPECT_EQ((std::vector<std::string>{"c", "a", "b"}), ValueNames(base_));
    // Deleting and re-adding the value moves it to the end: c, b, a.
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueA(base_, "a"));
    Set(base_, "a", REG_DWORD, {3, 0, 0, 0});
    EXPECT_EQ((std::vector<std::string>{"c", "b", "a"}), ValueNames(base_));

    for (const char* name : {"Zeta", "Alpha", "Mid"}) {
        HKEY k;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(base_, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr));
        RegCloseKey(k);
    }
    // Zeta, Alpha, Mid is creation order; sorted, the list would start with Alpha.
    EXPECT_EQ((std::vector<std::string>{"Zeta", "Alpha", "Mid"}), SubKeyNames(base_));

    char name[3];
    DWORD size = sizeof name;
    // The 3-byte buffer cannot hold Zeta and its terminator.
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumKeyExA(base_, 0, name, &size, nullptr, nullptr, nullptr, nullptr));
    size = sizeof name;
    // Index 3 is one past the three subkeys.
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyExA(base_, 3, name, &size, nullptr, nullptr, nullptr, nullptr));
    size = 1;
    // Value name c needs 2 bytes with its terminator.
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumValueA(base_, 0, name, &size, nullptr, nullptr, nullptr, nullptr))
        << "no room for the terminator";

    DWORD subKeys = 0, values = 0, maxSub = 0, maxName = 0, maxData = 0;
    // The maxima count characters without the terminator: Alpha gives 5, each value name is 1
    // long, and each value holds 4 bytes.
    ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyA(base_, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &values,
                                              &maxName, &maxData, nullptr, nullptr));
    EXPECT_EQ(3u, subKeys);
    EXPECT_EQ(5u, maxSub);
    EXPECT_EQ(3u, values);
    EXPECT_EQ(1u, maxName);
    EXPECT_EQ(4u, maxData);
}

// RegDeleteKeyA deletes only a key without subkeys, and values do not stop it; SHDeleteKeyA
// removes a whole tree.
TEST_F(RegistryApi, DeletingKeys) {
    HKEY k;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(base_, "P\\Q\\R", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr));
    Set(k, "v", REG_SZ, {'x', 0});
    RegCloseKey(k);
    // P still has Q below it, so the single-key delete refuses.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyA(base_, "P")) << "a key with subkeys";
    // The leaf goes, value v and all, although the path is written in lower case.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(base_, "p\\q\\r"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKeyA(base_, "P\\Q\\R"));
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(base_, "P\\Q\\R", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr));
    RegCloseKey(k);
    EXPECT_EQ(ERROR_SUCCESS, SHDeleteKeyA(base_, "P"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(base_, "P\\Q", 0, KEY_ALL_ACCESS, &k));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, SHDeleteKeyA(base_, "P"));
    // An empty subkey names the root itself, which cannot be deleted.
    EXPECT_EQ(ERROR_ACCESS_DENIED, SHDeleteKeyA(HKEY_CURRENT_USER, ""));
}

// The handle outlives its key: every use reports ERROR_KEY_DELETED, even once a key of the same
// name exists again.
TEST_F(RegistryApi, AHandleToADeletedKeyFailsCleanly) {
    HKEY doomed = nullptr, again = nullptr, child = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(base_, "Doomed", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &doomed, nullptr));
    Set(doomed, "v", REG_DWORD, {1, 0, 0, 0});
    ASSERT_EQ(ERROR_SUCCESS, SHDeleteKeyA(base_, "Doomed"));
    // Recreating the key by name does not bring the old handle back to life.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(base_, "Doomed", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &again, nullptr));

    BYTE data[4];
    DWORD size = sizeof data;
    char name[16];
    DWORD nameSize = sizeof name;
    EXPECT_EQ(ERROR_KEY_DELETED, RegQueryValueExA(doomed, "v", nullptr, nullptr, data, &size));
    EXPECT_EQ(ERROR_KEY_DELETED, RegSetValueExA(doomed, "v", 0, REG_DWORD, data, 4));
    EXPECT_EQ(ERROR_KEY_DELETED, RegDeleteValueA(doomed, "v"));
    EXPECT_EQ(ERROR_KEY_DELETED, RegCreateKeyExA(doomed, "c", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr));
    EXPECT_EQ(ERROR_KEY_DELETED, RegOpenKeyExA(doomed, "c", 0, KEY_ALL_ACCESS, &child));
    EXPECT_EQ(ERROR_KEY_DELETED, RegEnumValueA(doomed, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(ERROR_KEY_DELETED, RegQueryInfoKeyA(doomed, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr));
    // Closing still succeeds, so the handle can be released normally.
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(doomed));
    // The recreated key is new and empty: the old value v did not come back with the name.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(again, "v", nullptr, nullptr, data, &size));
    RegCloseKey(again);
}

TEST_F(RegistryApi, RejectsBadHandlesAndPaths) {
    HKEY k = nullptr;
    // A null subkey gives a second handle to base_ itself, which can be closed on its own.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(base_, nullptr, 0, KEY_ALL_ACCESS, &k));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(k));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(k)) << "closed twice";
    // HKEY_PERFORMANCE_DATA is not accepted as a root.
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegOpenKeyExA(HKEY_PERFORMANCE_DATA, "x", 0, KEY_ALL_ACCESS, &k));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegSetValueExA(nullptr, "x", 0, REG_SZ, nullptr, 0));
    // Closing a predefined root succeeds and changes nothing.
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(HKEY_LOCAL_MACHINE)) << "closing a root is allowed";

    std::string longName(256, 'n');
    // In order: an empty component between two separators, a leading separator, and a single name
    // of 256 characters, one more than the registry's limit of 255.
    for (const std::string& path : {std::string("a\\\\b"), std::string("\\a"), longName}) {
        EXPECT_EQ(ERROR_INVALID_PARAMETER,
                  RegCreateKeyExA(base_, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr))
            << path;
    }
    // A rejected path creates nothing, not even the a before the empty component.
    EXPECT_EQ(0u, SubKeyNames(base_).size()) << "nothing was created on the way";
    // A single trailing separator is accepted and ignored.
    EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExA(base_, "trailing\\", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr));
    RegCloseKey(k);
    EXPECT_EQ(std::vector<std::string>{"trailing"}, SubKeyNames(base_));
}

}  // namespace
