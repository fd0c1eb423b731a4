#pragma once
// Internal to the registry store: the connection with its cached statements, shared by the
// file that opens the store and the file that works on it. Nothing outside platform/sys
// includes this.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/RegistryStore.h"

namespace qm::sys {

// A cached statement in use: reset when the scope ends so it never holds a read snapshot open.
class Use {
public:
    explicit Use(sqlite3_stmt* s) : s_(s) {}
    ~Use() { sqlite3_reset(s_); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    sqlite3_stmt* operator*() const { return s_; }

    void Int(int i, std::int64_t v) { sqlite3_bind_int64(s_, i, v); }
    void Text(int i, std::string_view v) {
        sqlite3_bind_text(s_, i, v.empty() ? "" : v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    }
    void Blob(int i, const BYTE* data, DWORD size) {
        static const BYTE kNothing = 0;  // a null pointer would bind NULL, not an empty blob
        sqlite3_bind_blob(s_, i, size ? data : &kNothing, static_cast<int>(size), SQLITE_STATIC);
    }
    int Step() { return sqlite3_step(s_); }
    std::int64_t ColInt(int c) { return sqlite3_column_int64(s_, c); }
    std::string ColText(int c) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, c));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, c))) : std::string();
    }

private:
    sqlite3_stmt* s_;
};

inline bool IsBrokenFile(int rc) {
    int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

struct RegistryStore::Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* findChild = nullptr;
    sqlite3_stmt* insertKey = nullptr;
    sqlite3_stmt* keyExists = nullptr;
    sqlite3_stmt* hasChildren = nullptr;
    sqlite3_stmt* getValue = nullptr;
    sqlite3_stmt* setValue = nullptr;
    sqlite3_stmt* deleteValue = nullptr;
    sqlite3_stmt* enumKey = nullptr;
    sqlite3_stmt* enumValue = nullptr;
    sqlite3_stmt* keyInfo = nullptr;
    sqlite3_stmt* valueInfo = nullptr;
    sqlite3_stmt* childList = nullptr;
    sqlite3_stmt* valueList = nullptr;
    sqlite3_stmt* deleteTreeValues = nullptr;
    sqlite3_stmt* deleteTreeKeys = nullptr;
    sqlite3_stmt* dataVersion = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* beginRead = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;

    std::vector<sqlite3_stmt**> All() {
        return {&findChild, &insertKey, &keyExists, &hasChildren, &getValue, &setValue, &deleteValue,
                &enumKey, &enumValue, &keyInfo, &valueInfo, &childList, &valueList, &deleteTreeValues,
                &deleteTreeKeys, &dataVersion, &begin, &beginRead, &commit, &rollback};
    }

    ~Db() {
        for (auto* s : All())
            sqlite3_finalize(*s);
        sqlite3_close(db);
    }
};

}  // namespace qm::sys
