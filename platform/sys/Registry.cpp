// The Reg* functions over the registry store: handles, argument checks and the buffer-size
// conventions of the public documentation. The store does the rest.

#include "platform/sys/Registry.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

#include "platform/sys/RegistryStore.h"

using qm::sys::KeyId;
using qm::sys::RegistryStore;

// An opened key. Handles are checked against the live set so a closed or made-up handle fails
// with ERROR_INVALID_HANDLE instead of being read.
struct HKEY__ {
    // Store id of the opened key, set once by NewHandle; Resolve hands it to the store, which
    // reports ERROR_KEY_DELETED itself when that row is gone.
    KeyId id;
};

namespace {

// Guards the live handle set; NewHandle, Resolve, RegCloseKey and OpenKeyHandleCount each lock it
// around their use of the set.
std::mutex gHandleMutex;
std::unordered_set<HKEY>& Handles() {
    // Allocated with new and never destroyed, so calls made while statics are being torn down at
    // exit still find a valid set.
    static auto* handles = new std::unordered_set<HKEY>;
    return *handles;
}

// Predefined roots resolve through RootId without the lock or the set. Any other handle is
// dereferenced only after it is found in the live set, so a closed or made-up pointer is never
// read.
bool Resolve(HKEY key, KeyId* id) {
    if (KeyId root = RegistryStore::RootId(key)) {
        *id = root;
        return true;
    }
    std::lock_guard lock(gHandleMutex);
    if (!key || !Handles().count(key))
        return false;
    *id = key->id;
    return true;
}

// A root id maps back to its predefined constant, so RegCloseKey on the result is a no-op. Every
// other open gets a fresh heap handle, even when the same key is already open. The allocation
// happens outside the lock.
HKEY NewHandle(KeyId id) {
    if (HKEY root = RegistryStore::RootHandle(id))
        return root;
    HKEY h = new HKEY__{id};
    std::lock_guard lock(gHandleMutex);
    Handles().insert(h);
    return h;
}

// A null name becomes an empty view, which the store takes as the key itself or the default value.
std::string_view Name(const char* name) { return name ? std::string_view(name) : std::string_view(); }

// Copies a name into a caller's buffer counted in characters: on entry the capacity with the
// terminator, on return the length without it.
LSTATUS CopyName(const std::string& name, char* buffer, DWORD* size) {
    // Example: name "Run" with *size 4 copies four bytes and sets *size to 3; with *size 3 it
    // returns ERROR_MORE_DATA and leaves *size and the buffer as they were.
    if (!buffer || !size)
        return ERROR_INVALID_PARAMETER;
    if (name.size() + 1 > *size)
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// The terminator is written only when the caller's buffer has room for at least one character;
// *classSize becomes 0 either way.
void ClearClassAndTime(char* className, DWORD* classSize, void* lastWriteTime) {
    if (className && classSize && *classSize)
        className[0] = '\0';
    if (classSize)
        *classSize = 0;
    if (lastWriteTime)
        std::memset(lastWriteTime, 0, 8);  // a FILETIME; the store keeps no times
}

}  // namespace

// Roots never enter the set, so only handles that still need RegCloseKey are counted.
std::size_t qm::sys::OpenKeyHandleCount() {
    std::lock_guard lock(gHandleMutex);
    return Handles().size();
}

// options and access are not used; the handle is created only after the store found the key.
LSTATUS RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    KeyId base;
    if (!Resolve(key, &base))
        return ERROR_INVALID_HANDLE;
    KeyId id = 0;
    LSTATUS status = RegistryStore::Instance().OpenKey(base, Name(subKey), &id);
    if (status != ERROR_SUCCESS)
        return status;
    *result = NewHandle(id);
    return ERROR_SUCCESS;
}

// className, options, access and security are not used.
LSTATUS RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, char* className, DWORD options,
                        REGSAM access, void* security, HKEY* result, DWORD* disposition) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    KeyId base;
    if (!Resolve(key, &base))
        return ERROR_INVALID_HANDLE;
    KeyId id = 0;
    bool created = false;
    LSTATUS status = RegistryStore::Instance().CreateKey(base, Name(subKey), &id, &created);
    if (status != ERROR_SUCCESS)
        return status;
    *result = NewHandle(id);
    // The store's flag reflects only the last name on the path. Example: "A\B" with A existing and
    // B new gives REG_CREATED_NEW_KEY; if both exist, REG_OPENED_EXISTING_KEY.
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

// Roots return before the lock. Erasing before delete means a second close of the same handle
// fails with ERROR_INVALID_HANDLE instead of freeing twice; the delete runs outside the lock
// because the handle can no longer be found.
LSTATUS RegCloseKey(HKEY key) {
    if (RegistryStore::RootId(key))
        return ERROR_SUCCESS;
    {
        std::lock_guard lock(gHandleMutex);
        if (!key || Handles().erase(key) == 0)
            return ERROR_INVALID_HANDLE;
    }
    delete key;
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* dataSize) {
    // A buffer without a size is rejected. A null data with a size asks only for the size, and
    // both null still reports the type or whether the value exists.
    if (data && !dataSize)
        return ERROR_INVALID_PARAMETER;
    KeyId id;
    if (!Resolve(key, &id))
        return ERROR_INVALID_HANDLE;
    return RegistryStore::Instance().QueryValue(id, Name(valueName), type, data, dataSize);
}

LSTATUS RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD dataSize) {
    // A null data is accepted only with size 0, which stores an empty value.
    if (!data && dataSize)
        return ERROR_INVALID_PARAMETER;
    KeyId id;
    if (!Resolve(key, &id))
        return ERROR_INVALID_HANDLE;
    return RegistryStore::Instance().SetValue(id, Name(valueName), type, data, dataSize);
}

LSTATUS RegDeleteValueA(HKEY key, const char* valueName) {
    KeyId id;
    if (!Resolve(key, &id))
        return ERROR_INVALID_HANDLE;
    return RegistryStore::Instance().DeleteValue(id, Name(valueName));
}

// A null subKey is rejected here, whereas SHDeleteKeyA accepts it as the key itself; an empty
// subKey deletes the handle's own key when it is not a root and has no subkeys.
LSTATUS RegDeleteKeyA(HKEY key, const char* subKey) {
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    KeyId base;
    if (!Resolve(key, &base))
        return ERROR_INVALID_HANDLE;
    return RegistryStore::Instance().DeleteKey(base, subKey, false);
}

LSTATUS SHDeleteKeyA(HKEY key, const char* subKey) {
    KeyId base;
    if (!Resolve(key, &base))
        return ERROR_INVALID_HANDLE;
    return RegistryStore::Instance().DeleteKey(base, Name(subKey), true);
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* className,
                      DWORD* classSize, void* lastWriteTime) {
    if (!name || !nameSize)
        return ERROR_INVALID_PARAMETER;
    KeyId id;
    if (!Resolve(key, &id))
        return ERROR_INVALID_HANDLE;
    std::string found;
    LSTATUS status = RegistryStore::Instance().EnumKey(id, index, &found);
    if (status != ERROR_SUCCESS)
        return status;
    // Class and time are cleared only when the name was copied.
    status = CopyName(found, name, nameSize);
    if (status == ERROR_SUCCESS)
        ClearClassAndTime(className, classSize, lastWriteTime);
    return status;
}

LSTATUS RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, DWORD* type,
                      BYTE* data, DWORD* dataSize) {
    if (!name || !nameSize || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    KeyId id;
    if (!Resolve(key, &id))
        return ERROR_INVALID_HANDLE;
    qm::sys::RegValue value;
    LSTATUS status = RegistryStore::Instance().EnumValue(id, index, &value);
    if (status != ERROR_SUCCESS)
        return status;
    // The data size is checked before the name is copied. A data buffer that is too small reports
    // the needed size with the name buffer untouched; a name buffer that is too small leaves
    // *dataSize as passed.
    auto size = static_cast<DWORD>(value.data.size());
    if (data && *dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    status = CopyName(value.name, name, nameSize);
    if (status != ERROR_SUCCESS)
        return status;
    if (type)
        *type = value.type;
    // With a size but no buffer, only the size is reported, as in RegQueryValueExA.
    if (dataSize) {
        if (data && size)
            std::memcpy(data, value.data.data(), size);
        *dataSize = size;
    }
    return ERROR_SUCCESS;
}

LSTATUS RegQueryInfoKeyA(HKEY key, char* className, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
                         DWORD* maxSubKeyLen, DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen,
                         DWORD* maxValueLen, DWORD* securityDescriptor, void* lastWriteTime) {
    KeyId id;
    if (!Resolve(key, &id))
        return ERROR_INVALID_HANDLE;
    qm::sys::RegKeyInfo info;
    LSTATUS status = RegistryStore::Instance().QueryInfo(id, &info);
    if (status != ERROR_SUCCESS)
        return status;
    // The store keeps no classes, times or security, so those outputs are empty or zero.
    ClearClassAndTime(className, classSize, lastWriteTime);
    if (subKeys)
        *subKeys = info.subKeys;
    if (maxSubKeyLen)
        *maxSubKeyLen = info.maxSubKeyLen;
    if (maxClassLen)
        *maxClassLen = 0;
    if (values)
        *values = info.values;
    if (maxValueNameLen)
        *maxValueNameLen = info.maxValueNameLen;
    if (maxValueLen)
        *maxValueLen = info.maxValueLen;
    if (securityDescriptor)
        *securityDescriptor = 0;
    return ERROR_SUCCESS;
}
