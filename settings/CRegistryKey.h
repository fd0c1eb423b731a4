#pragma once
// Registry access by root and path. An object names a key (a predefined root and a base path)
// and offers value and subkey operations relative to it; it holds no handle between calls, so
// objects are cheap locals and may be pointed elsewhere with SetRoot.
//
// Every operation takes an optional subpath last: the key used is "path\subpath", or the base
// path when the subpath is null. Results are non-zero for success; counts are -1 on failure.

#include <string>

#include "platform/core/WinTypes.h"
#include "platform/sys/Registry.h"

class CRegistryKey {
public:
    // HKEY_LOCAL_MACHINE, "Software\<registry key name>\<profile name>" of the application.
    CRegistryKey();
    virtual ~CRegistryKey();

    // Accepts only the five roots; returns FALSE and keeps the previous root and path otherwise.
    BOOL SetRoot(HKEY root, const char* path);
    HKEY GetRoot() const { return m_root; }
    const std::string& GetPath() const { return m_path; }

    // Reads a value of any type into buffer; fails when it is longer than capacity bytes.
    BOOL QueryValue(const char* name, void* buffer, DWORD capacity, const char* subPath = nullptr);
    // Reads a text value; the text in buffer is always terminated on success.
    BOOL QueryString(const char* name, char* buffer, DWORD capacity, const char* subPath = nullptr);
    BOOL QueryDword(const char* name, DWORD* value, const char* subPath = nullptr);

    // The setters create the key, and every missing key above it, when it does not exist.
    BOOL SetBinary(const char* name, const void* data, DWORD size, const char* subPath = nullptr);
    BOOL SetDword(const char* name, DWORD value, const char* subPath = nullptr);
    BOOL SetString(const char* name, const char* text, const char* subPath = nullptr);
    BOOL DeleteValue(const char* name, const char* subPath = nullptr);

    // Creates keyName below the (existing) key; callers pass options 0 and KEY_ALL_ACCESS.
    BOOL CreateSubKey(const char* keyName, const char* subPath = nullptr, DWORD options = 0,
                      REGSAM access = KEY_ALL_ACCESS);
    // Deletes keyName below the key, with everything below it.
    BOOL DeleteSubKey(const char* keyName, const char* subPath = nullptr);

    // kind 0: number of values, 1: number of subkeys, other kinds 0; -1 when the key cannot be read.
    LONG QueryCount(int kind, const char* subPath = nullptr);
    LONG CountValues(const char* subPath = nullptr) { return QueryCount(0, subPath); }
    LONG CountSubKeys(const char* subPath = nullptr) { return QueryCount(1, subPath); }

    BOOL EnumValueName(DWORD index, char* buffer, DWORD capacity, const char* subPath = nullptr);
    BOOL EnumSubKeyName(DWORD index, char* buffer, DWORD capacity, const char* subPath = nullptr);

private:
    std::string KeyPath(const char* subPath) const;
    HKEY Open(const char* subPath) const;
    HKEY OpenOrCreate(const char* subPath) const;

    std::string m_path;
    HKEY m_root;
};
