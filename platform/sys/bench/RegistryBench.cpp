// A registry value written and read through CRegistryKey, the path every setting takes.
// Run with QM_REGISTRY pointing at a scratch file.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "settings/CRegistryKey.h"

namespace {

const char* kPath = "Software\\QmBench\\Algorithms\\Equalization";

void BM_SetBinary(benchmark::State& state) {
    CRegistryKey key;
    key.SetRoot(HKEY_CURRENT_USER, kPath);
    DWORD value = 0;
    for (auto _ : state) {
        ++value;
        if (!key.SetBinary("Gain", &value, sizeof value))
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_SetBinary);

void BM_QueryValue(benchmark::State& state) {
    CRegistryKey key;
    key.SetRoot(HKEY_CURRENT_USER, kPath);
    DWORD value = 7;
    key.SetBinary("Gain", &value, sizeof value);
    for (auto _ : state) {
        if (!key.QueryValue("Gain", &value, sizeof value))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_QueryValue);

// Reading a value under a path of six keys, as the deepest card settings are.
void BM_QueryValueDeep(benchmark::State& state) {
    CRegistryKey key;
    key.SetRoot(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\QmBench\\Algorithms\\Basics");
    DWORD value = 7;
    key.SetBinary("Mode", &value, sizeof value);
    for (auto _ : state) {
        if (!key.QueryValue("Mode", &value, sizeof value))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_QueryValueDeep);

// The cheapest read: a handle kept open, one value query.
void BM_RegQueryValueOpenHandle(benchmark::State& state) {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, kPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    DWORD value = 7, size = sizeof value;
    RegSetValueExA(key, "Gain", 0, REG_BINARY, reinterpret_cast<BYTE*>(&value), size);
    for (auto _ : state) {
        size = sizeof value;
        if (RegQueryValueExA(key, "Gain", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(value);
    }
    RegCloseKey(key);
}
BENCHMARK(BM_RegQueryValueOpenHandle);

}  // namespace
