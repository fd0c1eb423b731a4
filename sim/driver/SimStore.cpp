#include "sim/driver/SimStore.h"

namespace sim::driver {

namespace {

// Opens an existing key for reading; null when missing.
HKEY OpenRead(const std::string& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return nullptr;
    return handle;
}

}  // namespace

bool StoreKeyExists(const std::string& key) {
    HKEY handle = OpenRead(key);
    if (handle == nullptr)
        return false;
    RegCloseKey(handle);
    return true;
}

bool StoreRead(const std::string& key, const char* name, void* data, DWORD capacity, DWORD* size) {
    HKEY handle = OpenRead(key);
    if (handle == nullptr)
        return false;
    DWORD got = capacity;
    LSTATUS status = RegQueryValueExA(handle, name, nullptr, nullptr, static_cast<BYTE*>(data), &got);
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS)
        return false;
    if (size != nullptr)
        *size = got;
    return true;
}

DWORD StoreDword(const std::string& key, const char* name, DWORD fallback) {
    DWORD value = 0;
    DWORD size = 0;
    if (!StoreRead(key, name, &value, sizeof value, &size) || size != sizeof value)
        return fallback;
    return value;
}

std::vector<BYTE> StoreBinary(const std::string& key, const char* name) {
    HKEY handle = OpenRead(key);
    if (handle == nullptr)
        return {};
    DWORD size = 0;
    std::vector<BYTE> data;
    if (RegQueryValueExA(handle, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
        data.resize(size);
        if (size == 0 || RegQueryValueExA(handle, name, nullptr, nullptr, data.data(), &size) != ERROR_SUCCESS)
            data.clear();
        else
            data.resize(size);
    }
    RegCloseKey(handle);
    return data;
}

std::string StoreText(const std::string& key, const char* name) {
    std::vector<BYTE> data = StoreBinary(key, name);
    std::string text(data.begin(), data.end());
    auto end = text.find('\0');
    if (end != std::string::npos)
        text.resize(end);
    return text;
}

bool StoreWrite(const std::string& key, const char* name, DWORD type, const void* data, DWORD size) {
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    LSTATUS status = RegSetValueExA(handle, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

bool StoreWriteDword(const std::string& key, const char* name, DWORD value) {
    return StoreWrite(key, name, REG_DWORD, &value, sizeof value);
}

bool StoreWriteBinary(const std::string& key, const char* name, const void* data, DWORD size) {
    return StoreWrite(key, name, REG_BINARY, data, size);
}

bool StoreWriteText(const std::string& key, const char* name, const std::string& text) {
    return StoreWrite(key, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

}  // namespace sim::driver
