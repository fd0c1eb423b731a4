#pragma once
// Small helpers of the simulated driver over the registry functions, for keys below
// HKEY_LOCAL_MACHINE.

#include <string>
#include <vector>

#include "platform/sys/Registry.h"

namespace sim::driver {

bool StoreKeyExists(const std::string& key);
// Reads a value of at most capacity bytes; its size in *size when given.
bool StoreRead(const std::string& key, const char* name, void* data, DWORD capacity, DWORD* size = nullptr);
// A 32-bit number stored as REG_DWORD or as 4 bytes of REG_BINARY, or fallback.
DWORD StoreDword(const std::string& key, const char* name, DWORD fallback);
std::vector<BYTE> StoreBinary(const std::string& key, const char* name);
std::string StoreText(const std::string& key, const char* name);
// Writes a value, creating the key and the keys on its path.
bool StoreWrite(const std::string& key, const char* name, DWORD type, const void* data, DWORD size);
bool StoreWriteDword(const std::string& key, const char* name, DWORD value);
bool StoreWriteBinary(const std::string& key, const char* name, const void* data, DWORD size);
bool StoreWriteText(const std::string& key, const char* name, const std::string& text);

}  // namespace sim::driver
