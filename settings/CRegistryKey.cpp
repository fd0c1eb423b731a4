/*
 * Wraps registry access for one settings location: a root and a path, with every operation able to
 * append an optional sub-path below it. Each operation opens its key afresh and hands the handle
 * to KeyHandle, which closes it on any return. Reads, deletes and enumeration open only keys that
 * already exist, while the Set* calls create a missing key. Results are BOOL, and counts return -1
 * on failure; SetRoot redirects every later call.
 */
#include "settings/CRegistryKey.h"

#include <cstring>

#include "platform/sys/AppIdentity.h"

namespace {

bool IsKnownRoot(HKEY root) {
    return root == HKEY_CLASSES_ROOT || root == HKEY_CURRENT_USER || root == HKEY_LOCAL_MACHINE ||
           root == HKEY_USERS || root == HKEY_CURRENT_CONFIG;
}

// Closes the handle when the operation leaves, whichever way it leaves.
class KeyHandle {
public:
    // Takes ownership of a handle that may be null. Copying is deleted so the handle is closed
    // exactly once.
    explicit KeyHandle(HKEY key) : m_key(key) {}
    ~KeyHandle() {
        if (m_key)
            RegCloseKey(m_key);
    }
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;
    explicit operator bool() const { return m_key != nullptr; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key;
};

}  // namespace

// Defaults to HKEY_LOCAL_MACHINE under Software, then the maker name (a fixed one when
// AppRegistryKey gives none), then the profile name.
CRegistryKey::CRegistryKey() : m_root(HKEY_LOCAL_MACHINE) {
    std::string maker = qm::sys::AppRegistryKey();
    if (maker.empty())
        maker = "Quelmark";
    m_path = "Software\\" + maker + "\\" + qm::sys::AppProfileName();
}

CRegistryKey::~CRegistryKey() = default;

// An unknown root is refused and leaves both root and path unchanged; a null path becomes the
// empty path.
BOOL CRegistryKey::SetRoot(HKEY root, const char* path) {
    if (!IsKnownRoot(root))
        return FALSE;
    m_root = root;
    m_path = path ? path : "";
    return TRUE;
}

// For example, path "Software\A\B" with sub-path "X" gives "Software\A\B\X"; a null sub-path names
// the key itself.
std::string CRegistryKey::KeyPath(const char* subPath) const {
    if (!subPath)
        return m_path;
    return m_path + "\\" + subPath;
}

// Opens with full access and returns null when the key is missing or cannot be opened. The caller
// owns the returned handle.
HKEY CRegistryKey::Open(const char* subPath) const {
    HKEY key = nullptr;
    if (RegOpenKeyExA(m_root, KeyPath(subPath).c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// Tries Open first, so an existing key is reused and only a missing key is created.
HKEY CRegistryKey::OpenOrCreate(const char* subPath) const {
    if (HKEY key = Open(subPath))
        return key;
    HKEY key = nullptr;
    if (RegCreateKeyExA(m_root, KeyPath(subPath).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

BOOL CRegistryKey::QueryValue(const char* name, void* buffer, DWORD capacity, const char* subPath) {
    // Without a buffer the query would only measure the value and still succeed.
    if (!buffer)
        return FALSE;
    KeyHandle key(Open(subPath));
    if (!key)
        return FALSE;
    // RegQueryValueExA reads size as the buffer's capacity and writes back the bytes stored. A
    // value larger than the capacity fails with ERROR_MORE_DATA, and the call returns FALSE.
    DWORD size = capacity;
    return RegQueryValueExA(key.get(), name, nullptr, nullptr, static_cast<BYTE*>(buffer), &size) ==
           ERROR_SUCCESS;
}

BOOL CRegistryKey::QueryString(const char* name, char* buffer, DWORD capacity, const char* subPath) {
    if (!buffer)
        return FALSE;
    KeyHandle key(Open(subPath));
    if (!key)
        return FALSE;
    DWORD size = capacity;
    if (RegQueryValueExA(key.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS)
        return FALSE;
    // A stored text without its terminator would leave the caller an unterminated string: add
    // one where there is room, and fail where there is none.
    if (size > 0 && buffer[size - 1] == '\0')
        return TRUE;
    // With capacity 8, a 3-byte "abc" stored without a terminator gets one at buffer[3]. An 8-byte
    // text with no terminator leaves no room, so the call fails.
    if (size >= capacity)
        return FALSE;
    buffer[size] = '\0';
    return TRUE;
}

BOOL CRegistryKey::QueryDword(const char* name, DWORD* value, const char* subPath) {
    if (!value)
        return FALSE;
    KeyHandle key(Open(subPath));
    if (!key)
        return FALSE;
    // Reads at most 4 bytes into value, so a longer stored value fails.
    DWORD size = sizeof(DWORD);
    return RegQueryValueExA(key.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) ==
           ERROR_SUCCESS;
}

BOOL CRegistryKey::SetBinary(const char* name, const void* data, DWORD size, const char* subPath) {
    KeyHandle key(OpenOrCreate(subPath));
    if (!key)
        return FALSE;
    return RegSetValueExA(key.get(), name, 0, REG_BINARY, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

BOOL CRegistryKey::SetDword(const char* name, DWORD value, const char* subPath) {
    KeyHandle key(OpenOrCreate(subPath));
    if (!key)
        return FALSE;
    return RegSetValueExA(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

BOOL CRegistryKey::SetString(const char* name, const char* text, const char* subPath) {
    if (!text)
        return FALSE;
    KeyHandle key(OpenOrCreate(subPath));
    if (!key)
        return FALSE;
    // The stored size includes the terminator, so a later read gets it back with the text.
    return RegSetValueExA(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1)) == ERROR_SUCCESS;
}

BOOL CRegistryKey::DeleteValue(const char* name, const char* subPath) {
    KeyHandle key(Open(subPath));
    if (!key)
        return FALSE;
    return RegDeleteValueA(key.get(), name) == ERROR_SUCCESS;
}

// The parent is only opened, never created, so a missing subPath makes this fail. options and
// access are passed on for the new key.
BOOL CRegistryKey::CreateSubKey(const char* keyName, const char* subPath, DWORD options, REGSAM access) {
    if (!keyName)
        return FALSE;
    KeyHandle key(Open(subPath));
    if (!key)
        return FALSE;
    HKEY created = nullptr;
    if (RegCreateKeyExA(key.get(), keyName, 0, nullptr, options, access, nullptr, &created, nullptr) !=
        ERROR_SUCCESS)
        return FALSE;
    // The new key's handle is needed only to confirm the key was created.
    RegCloseKey(created);
    return TRUE;
}

BOOL CRegistryKey::DeleteSubKey(const char* keyName, const char* subPath) {
    if (!keyName)
        return FALSE;
    KeyHandle key(Open(subPath));
    if (!key)
        return FALSE;
    // SHDeleteKeyA removes the named key together with all its subkeys and values.
    return SHDeleteKeyA(key.get(), keyName) == ERROR_SUCCESS;
}

// kind 0 counts values and kind 1 counts subkeys; any other kind gives 0. -1 means the key could
// not be opened or queried.
LONG CRegistryKey::QueryCount(int kind, const char* subPath) {
    KeyHandle key(Open(subPath));
    if (!key)
        return -1;
    DWORD subKeys = 0, values = 0;
    if (RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return -1;
    if (kind == 0)
        return static_cast<LONG>(values);
    if (kind == 1)
        return static_cast<LONG>(subKeys);
    return 0;
}

BOOL CRegistryKey::EnumValueName(DWORD index, char* buffer, DWORD capacity, const char* subPath) {
    KeyHandle key(Open(subPath));
    if (!key)
        return FALSE;
    // A failed count, or an index at or past the count, returns FALSE without enumerating.
    LONG count = CountValues(subPath);
    if (count == -1 || index >= static_cast<DWORD>(count))
        return FALSE;
    // The capacity is passed in characters; a name that does not fit makes the call fail.
    DWORD size = capacity;
    return RegEnumValueA(key.get(), index, buffer, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

BOOL CRegistryKey::EnumSubKeyName(DWORD index, char* buffer, DWORD capacity, const char* subPath) {
    KeyHandle key(Open(subPath));
    if (!key)
        return FALSE;
    LONG count = CountSubKeys(subPath);
    if (count == -1 || index >= static_cast<DWORD>(count))
        return FALSE;
    DWORD size = capacity;
    return RegEnumKeyExA(key.get(), index, buffer, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}
