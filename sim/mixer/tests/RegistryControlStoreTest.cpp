// Control values in the registry store: what is written reads back, in this instance and in a
// fresh one, and damage done by others (a deleted key, a value of another type) is survived.
#include <gtest/gtest.h>

#include "platform/sys/Registry.h"
#include "sim/mixer/ControlStore.h"

using namespace qm::sim;

namespace {
const char* kKey = "SOFTWARE\\QmTest\\MixerStore";
}

TEST(RegistryControlStore, ValuesReadBackAndSurviveAnotherOwner) {
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\QmTest");
    auto store = MakeRegistryControlStore(kKey);
    std::vector<LONG> v{7};
    EXPECT_FALSE(store->Read("D0C0", v));
    EXPECT_EQ(v, (std::vector<LONG>{7}));
    ASSERT_TRUE(store->Write("D0C0", {0, 65535, -1}));
    ASSERT_TRUE(store->Read("D0C0", v));
    EXPECT_EQ(v, (std::vector<LONG>{0, 65535, -1}));
    EXPECT_TRUE(MakeRegistryControlStore(kKey)->Read("D0C0", v));

    // Someone deletes the whole key under our feet: the next write puts it back.
    ASSERT_EQ(SHDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\QmTest"), ERROR_SUCCESS);
    EXPECT_FALSE(store->Read("D0C0", v));
    ASSERT_TRUE(store->Write("D0C0", {5}));
    ASSERT_TRUE(MakeRegistryControlStore(kKey)->Read("D0C0", v));
    EXPECT_EQ(v, (std::vector<LONG>{5}));
}

TEST(RegistryControlStore, ValuesOfAnotherShapeAreNotOurs) {
    auto store = MakeRegistryControlStore(kKey);
    ASSERT_TRUE(store->Write("D0C0", {1}));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    const DWORD dword = 3;
    RegSetValueExA(key, "AsDword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword), sizeof dword);
    const BYTE odd[3] = {1, 2, 3};
    RegSetValueExA(key, "Odd", 0, REG_BINARY, odd, sizeof odd);
    std::vector<BYTE> huge(1024, 0);
    RegSetValueExA(key, "Huge", 0, REG_BINARY, huge.data(), static_cast<DWORD>(huge.size()));
    RegCloseKey(key);
    std::vector<LONG> v{9};
    for (const char* name : {"AsDword", "Odd", "Huge"}) {
        EXPECT_FALSE(store->Read(name, v)) << name;
        EXPECT_EQ(v, (std::vector<LONG>{9})) << name;
    }
}
