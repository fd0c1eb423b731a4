#include "platform/sys/RegistryStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace qm::sys {

namespace {

// Marks our databases, so a foreign SQLite file named by mistake is refused, not rewritten.
constexpr int kApplicationId = 0x514D5247;  // "QMRG"
constexpr int kSchemaVersion = 1;
constexpr std::size_t kMaxKeyNameLen = 255;
constexpr std::size_t kMaxValueNameLen = 16383;
constexpr std::size_t kMaxDepth = 512;

const char* const kSchema =
    "CREATE TABLE keys("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  parent INTEGER NOT NULL,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  UNIQUE(parent, name));"
    "CREATE TABLE vals("
    "  key INTEGER NOT NULL,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  UNIQUE(key, name));"
    "INSERT INTO keys(id, parent, name) VALUES"
    "  (1, 0, 'HKEY_CLASSES_ROOT'), (2, 0, 'HKEY_CURRENT_USER'), (3, 0, 'HKEY_LOCAL_MACHINE'),"
    "  (4, 0, 'HKEY_USERS'), (6, 0, 'HKEY_CURRENT_CONFIG');";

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

bool IsBrokenFile(int rc) {
    int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace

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

RegistryStore& RegistryStore::Instance() {
    // Never destroyed: other static objects may still write settings while the process exits.
    static RegistryStore* store = new RegistryStore(DefaultPath());
    return *store;
}

std::string RegistryStore::DefaultPath() {
    if (const char* p = std::getenv("QM_REGISTRY"); p && *p)
        return p;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return std::string(state) + "/quelmark/registry.db";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/state/quelmark/registry.db";
}

KeyId RegistryStore::RootId(HKEY root) {
    auto v = reinterpret_cast<std::uintptr_t>(root);
    if (v < 0x80000000u || v > 0x80000005u || v == 0x80000004u)
        return 0;
    return static_cast<KeyId>(v - 0x80000000u + 1);
}

HKEY RegistryStore::RootHandle(KeyId id) {
    if (id < 1 || id > 6 || id == 5)
        return nullptr;
    return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u + id - 1));
}

RegistryStore::RegistryStore(std::string path) : path_(std::move(path)) {}

RegistryStore::~RegistryStore() = default;

bool RegistryStore::Usable() {
    std::lock_guard lock(mutex_);
    return EnsureOpen();
}

bool RegistryStore::EnsureOpen() {
    long pid = static_cast<long>(getpid());
    if (pid_ != pid) {
        // A connection inherited through fork belongs to the parent: closing it here, or at exit,
        // could disturb the parent's locks and log, so it is kept (reachable, never closed) and
        // this process opens its own.
        static auto* inherited = new std::vector<std::unique_ptr<Db>>;
        if (db_)
            inherited->push_back(std::move(db_));
        pid_ = pid;
        broken_ = false;
        reported_ = false;
        if (this == &Instance())
            path_ = DefaultPath();
        std::string reason;
        if (!OpenNow(&reason))
            MarkBroken(reason);
    }
    return !broken_;
}

bool RegistryStore::OpenNow(std::string* reason) {
    std::error_code ec;
    std::filesystem::path file(path_);
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            *reason = "cannot create its folder " + file.parent_path().string() + ": " + ec.message();
            return false;
        }
    }
    auto db = std::make_unique<Db>();
    int rc = sqlite3_open_v2(path_.c_str(), &db->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    auto fail = [&](const char* what) {
        std::string detail = db->db ? sqlite3_errmsg(db->db) : sqlite3_errstr(rc);
        if ((rc & 0xFF) == SQLITE_CORRUPT)
            *reason = "the database is damaged (" + detail + ")";
        else
            *reason = std::string(what) + ": " + detail;
        return false;
    };
    if (rc != SQLITE_OK)
        return fail("cannot open");
    if (sqlite3_db_readonly(db->db, "main") == 1) {
        *reason = "the file is read-only";
        return false;
    }
    sqlite3_busy_timeout(db->db, 10000);
    sqlite3_extended_result_codes(db->db, 1);

    // Reading the header first: on a file that is not a database this fails before anything
    // could be written to it.
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db->db, "PRAGMA quick_check", -1, &s, nullptr);
    if (rc != SQLITE_OK)
        return fail("cannot read");
    std::string check;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (t && std::strcmp(t, "ok") != 0 && check.empty())
            check = t;
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE)
        return fail("cannot read");
    if (!check.empty()) {
        *reason = "the database is damaged (" + check + ")";
        return false;
    }

    // Recognise our own store (or a new, empty file) before anything is written: switching the
    // journal mode alone would rewrite the header of someone else's database.
    auto pragmaInt = [&](const char* sql, int* out) {
        sqlite3_stmt* p = nullptr;
        rc = sqlite3_prepare_v2(db->db, sql, -1, &p, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(p)) == SQLITE_ROW) {
            *out = sqlite3_column_int(p, 0);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(p);
        return rc == SQLITE_OK;
    };
    auto recognise = [&](bool* fresh) {
        int appId = 0, version = 0, tables = 0;
        if (!pragmaInt("PRAGMA application_id", &appId) || !pragmaInt("PRAGMA user_version", &version) ||
            !pragmaInt("SELECT count(*) FROM sqlite_schema", &tables))
            return fail("cannot read");
        *fresh = tables == 0 && appId == 0;
        if (*fresh)
            return true;
        if (appId != kApplicationId) {
            *reason = "it is an SQLite database of another program";
            return false;
        }
        if (version != kSchemaVersion) {
            *reason = "unknown store version " + std::to_string(version);
            return false;
        }
        return true;
    };
    bool fresh = false;
    if (!recognise(&fresh))
        return false;

    // WAL lets readers go on while one process writes; NORMAL sync keeps every committed
    // transaction across a process crash (only a power cut may lose the newest ones).
    s = nullptr;
    rc = sqlite3_prepare_v2(db->db, "PRAGMA journal_mode=WAL", -1, &s, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(s);
    std::string mode = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW)
        return fail("cannot switch to write-ahead logging");
    if (mode != "wal") {
        *reason = "cannot switch to write-ahead logging (journal mode stays " + mode + ")";
        return false;
    }
    sqlite3_exec(db->db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);

    // A new file gets its tables under the write lock, looking again once the lock is held, so
    // two processes starting together do not both create them.
    if (fresh) {
        if ((rc = sqlite3_exec(db->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)) != SQLITE_OK)
            return fail("cannot lock");
        if (!recognise(&fresh)) {
            sqlite3_exec(db->db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        if (fresh) {
            std::string sql = std::string(kSchema) + "PRAGMA application_id=" + std::to_string(kApplicationId) +
                              ";PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";";
            if ((rc = sqlite3_exec(db->db, sql.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
                std::string why = sqlite3_errmsg(db->db);
                sqlite3_exec(db->db, "ROLLBACK", nullptr, nullptr, nullptr);
                *reason = "cannot create the tables: " + why;
                return false;
            }
        }
        if ((rc = sqlite3_exec(db->db, "COMMIT", nullptr, nullptr, nullptr)) != SQLITE_OK) {
            sqlite3_exec(db->db, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail("cannot create the tables");
        }
    }

    struct Sql {
        sqlite3_stmt** target;
        const char* text;
    } statements[] = {
        {&db->findChild, "SELECT id FROM keys WHERE parent=?1 AND name=?2"},
        {&db->insertKey, "INSERT INTO keys(parent, name) VALUES(?1, ?2)"},
        {&db->keyExists, "SELECT 1 FROM keys WHERE id=?1"},
        {&db->hasChildren, "SELECT 1 FROM keys WHERE parent=?1 LIMIT 1"},
        {&db->getValue, "SELECT type, data FROM vals WHERE key=?1 AND name=?2"},
        {&db->setValue,
         "INSERT INTO vals(key, name, type, data) VALUES(?1, ?2, ?3, ?4) "
         "ON CONFLICT(key, name) DO UPDATE SET type=excluded.type, data=excluded.data"},
        {&db->deleteValue, "DELETE FROM vals WHERE key=?1 AND name=?2"},
        {&db->enumKey, "SELECT name FROM keys WHERE parent=?1 ORDER BY id LIMIT 1 OFFSET ?2"},
        {&db->enumValue, "SELECT name, type, data FROM vals WHERE key=?1 ORDER BY rowid LIMIT 1 OFFSET ?2"},
        {&db->keyInfo, "SELECT count(*), ifnull(max(length(CAST(name AS BLOB))), 0) FROM keys WHERE parent=?1"},
        {&db->valueInfo,
         "SELECT count(*), ifnull(max(length(CAST(name AS BLOB))), 0), ifnull(max(length(data)), 0) "
         "FROM vals WHERE key=?1"},
        {&db->childList, "SELECT id, name FROM keys WHERE parent=?1 ORDER BY id"},
        {&db->valueList, "SELECT name, type, data FROM vals WHERE key=?1 ORDER BY rowid"},
        {&db->deleteTreeValues,
         "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent=sub.id) "
         "DELETE FROM vals WHERE key IN sub"},
        {&db->deleteTreeKeys,
         "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent=sub.id) "
         "DELETE FROM keys WHERE id IN sub"},
        {&db->dataVersion, "PRAGMA data_version"},
        {&db->begin, "BEGIN IMMEDIATE"},
        {&db->beginRead, "BEGIN DEFERRED"},
        {&db->commit, "COMMIT"},
        {&db->rollback, "ROLLBACK"},
    };
    for (auto& st : statements) {
        if (sqlite3_prepare_v3(db->db, st.text, -1, SQLITE_PREPARE_PERSISTENT, st.target, nullptr) != SQLITE_OK)
            return fail("cannot prepare its statements");
    }
    db_ = std::move(db);
    return true;
}

void RegistryStore::MarkBroken(const std::string& reason) {
    // The connection stays allocated: statements of the failing call are still being unwound.
    broken_ = true;
    if (reported_)
        return;
    reported_ = true;
    std::fprintf(stderr,
                 "quelmark: registry store %s cannot be used: %s. The file is left as it is; settings will "
                 "not be read or saved.\n",
                 path_.c_str(), reason.c_str());
}

// Maps an SQLite failure to a result code. A damaged file found only now is reported like one
// found at open, and the store stops using it.
LSTATUS RegistryStore::Failure(int rc, bool write) {
    if (IsBrokenFile(rc)) {
        MarkBroken(std::string("the database is damaged (") + sqlite3_errstr(rc) + ")");
        return write ? ERROR_CANTWRITE : ERROR_FILE_NOT_FOUND;
    }
    if ((rc & 0xFF) == SQLITE_NOMEM)
        return ERROR_OUTOFMEMORY;
    return write ? ERROR_CANTWRITE : ERROR_CANTREAD;
}

bool RegistryStore::KeyExists(KeyId id, int* rc) {
    Use q(db_->keyExists);
    q.Int(1, id);
    *rc = q.Step();
    return *rc == SQLITE_ROW;
}

bool SplitKeyPath(std::string_view path, std::vector<std::string_view>* names) {
    names->clear();
    if (path.empty())
        return true;
    if (path.back() == '\\')
        path.remove_suffix(1);
    std::size_t start = 0;
    while (true) {
        std::size_t end = path.find('\\', start);
        std::string_view name = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (name.empty() || name.size() > kMaxKeyNameLen)
            return false;
        names->push_back(name);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return names->size() <= kMaxDepth;
}

// True when the path cache may be used: nothing was committed by another connection since it
// was filled. Our own commits do not change data_version and only our deletions can make an
// entry stale; those clear the cache themselves.
bool RegistryStore::CacheValid() {
    Use q(db_->dataVersion);
    if (q.Step() != SQLITE_ROW) {
        pathCache_.clear();
        return false;
    }
    std::int64_t version = q.ColInt(0);
    if (version != cacheVersion_) {
        pathCache_.clear();
        cacheVersion_ = version;
    }
    return true;
}

LSTATUS RegistryStore::Lookup(KeyId base, std::string_view path, KeyId* result) {
    std::vector<std::string_view> names;
    if (!SplitKeyPath(path, &names))
        return ERROR_INVALID_PARAMETER;
    std::string cacheKey;
    bool useCache = names.size() > 1 && sqlite3_get_autocommit(db_->db) && CacheValid();
    if (useCache) {
        cacheKey = std::to_string(base) + ':';
        for (char c : path)
            cacheKey.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        if (auto it = pathCache_.find(cacheKey); it != pathCache_.end()) {
            *result = it->second;
            return ERROR_SUCCESS;
        }
    }
    KeyId id = base;
    std::size_t matched = 0;
    for (auto name : names) {
        Use q(db_->findChild);
        q.Int(1, id);
        q.Text(2, name);
        int rc = q.Step();
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            return Failure(rc, false);
        id = q.ColInt(0);
        ++matched;
    }
    // Nothing matched below a key that is not a root: it may have been deleted under our handle.
    if (matched == 0 && RootHandle(base) == nullptr) {
        int rc;
        if (!KeyExists(base, &rc))
            return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Failure(rc, false);
    }
    if (matched != names.size())
        return ERROR_FILE_NOT_FOUND;
    if (useCache) {
        if (pathCache_.size() >= 1024)
            pathCache_.clear();
        pathCache_.emplace(std::move(cacheKey), id);
    }
    *result = id;
    return ERROR_SUCCESS;
}

template <class F>
LSTATUS RegistryStore::InWriteTransaction(F&& body) {
    int rc;
    {
        Use b(db_->begin);
        rc = b.Step();
    }
    if (rc != SQLITE_DONE)
        return Failure(rc, true);
    LSTATUS status = body();
    if (status == ERROR_SUCCESS) {
        Use c(db_->commit);
        rc = c.Step();
        if (rc == SQLITE_DONE)
            return ERROR_SUCCESS;
        status = Failure(rc, true);
    }
    if (db_ && sqlite3_get_autocommit(db_->db) == 0) {
        Use r(db_->rollback);
        r.Step();
    }
    return status;
}

LSTATUS RegistryStore::OpenKey(KeyId base, std::string_view path, KeyId* result) {
    std::lock_guard lock(mutex_);
    if (!EnsureOpen())
        return ERROR_FILE_NOT_FOUND;
    return Lookup(base, path, result);
}

LSTATUS RegistryStore::CreateLocked(KeyId base, std::string_view path, KeyId* result, bool* created) {
    std::vector<std::string_view> names;
    if (!SplitKeyPath(path, &names))
        return ERROR_INVALID_PARAMETER;
    int rc;
    if (RootHandle(base) == nullptr && !KeyExists(base, &rc))
        return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Failure(rc, true);
    KeyId id = base;
    bool made = false;
    for (auto name : names) {
        {
            Use q(db_->findChild);
            q.Int(1, id);
            q.Text(2, name);
            rc = q.Step();
            if (rc == SQLITE_ROW) {
                id = q.ColInt(0);
                made = false;
                continue;
            }
            if (rc != SQLITE_DONE)
                return Failure(rc, true);
        }
        Use ins(db_->insertKey);
        ins.Int(1, id);
        ins.Text(2, name);
        rc = ins.Step();
        if (rc != SQLITE_DONE)
            return Failure(rc, true);
        id = sqlite3_last_insert_rowid(db_->db);
        made = true;
    }
    *result = id;
    if (created)
        *created = made;
    return ERROR_SUCCESS;
}

LSTATUS RegistryStore::CreateKey(KeyId base, std::string_view path, KeyId* result, bool* created) {
    std::lock_guard lock(mutex_);
    if (!EnsureOpen())
        return ERROR_CANTWRITE;
    KeyId id = 0;
    bool made = false;
    LSTATUS status = InWriteTransaction([&] { return CreateLocked(base, path, &id, &made); });
    if (status == ERROR_SUCCESS) {
        *result = id;
        if (created)
            *created = made;
    }
    return status;
}

LSTATUS RegistryStore::DeleteTreeLocked(KeyId key) {
    pathCache_.clear();
    for (auto* s : {db_->deleteTreeValues, db_->deleteTreeKeys}) {
        Use d(s);
        d.Int(1, key);
        int rc = d.Step();
        if (rc != SQLITE_DONE)
            return Failure(rc, true);
    }
    return ERROR_SUCCESS;
}

LSTATUS RegistryStore::DeleteKey(KeyId base, std::string_view path, bool recursive) {
    std::lock_guard lock(mutex_);
    if (!EnsureOpen())
        return ERROR_CANTWRITE;
    return InWriteTransaction([&]() -> LSTATUS {
        KeyId id = 0;
        LSTATUS status = Lookup(base, path, &id);
        if (status != ERROR_SUCCESS)
            return status;
        if (RootHandle(id) != nullptr)
            return ERROR_ACCESS_DENIED;
        if (!recursive) {
            Use q(db_->hasChildren);
            q.Int(1, id);
            int rc = q.Step();
            if (rc == SQLITE_ROW)
                return ERROR_ACCESS_DENIED;
            if (rc != SQLITE_DONE)
                return Failure(rc, true);
        }
        return DeleteTreeLocked(id);
    });
}

LSTATUS RegistryStore::QueryValue(KeyId key, std::string_view name, DWORD* type, BYTE* data, DWORD* dataSize) {
    std::lock_guard lock(mutex_);
    if (!EnsureOpen())
        return ERROR_FILE_NOT_FOUND;
    if (name.size() > kMaxValueNameLen)
        return ERROR_FILE_NOT_FOUND;
    Use q(db_->getValue);
    q.Int(1, key);
    q.Text(2, name);
    int rc = q.Step();
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE)
            return Failure(rc, false);
        if (RootHandle(key) == nullptr && !KeyExists(key, &rc))
            return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Failure(rc, false);
        return ERROR_FILE_NOT_FOUND;
    }
    const void* blob = sqlite3_column_blob(*q, 1);
    auto size = static_cast<DWORD>(sqlite3_column_bytes(*q, 1));
    if (type)
        *type = static_cast<DWORD>(q.ColInt(0));
    if (!dataSize)
        return ERROR_SUCCESS;
    if (data) {
        if (*dataSize < size) {
            *dataSize = size;
            return ERROR_MORE_DATA;
        }
        if (size)
            std::memcpy(data, blob, size);
    }
    *dataSize = size;
    return ERROR_SUCCESS;
}

LSTATUS RegistryStore::SetLocked(KeyId key, std::string_view name, DWORD type, const BYTE* data, DWORD size) {
    int rc;
    if (RootHandle(key) == nullptr && !KeyExists(key, &rc))
        return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Failure(rc, true);
    Use s(db_->setValue);
    s.Int(1, key);
    s.Text(2, name);
    s.Int(3, type);
    s.Blob(4, data, size);
    rc = s.Step();
    return rc == SQLITE_DONE ? ERROR_SUCCESS : Failure(rc, true);
}

LSTATUS RegistryStore::SetValue(KeyId key, std::string_view name, DWORD type, const BYTE* data, DWORD size) {
    std::lock_guard lock(mutex_);
    if (!EnsureOpen())
        return ERROR_CANTWRITE;
    if (name.size() > kMaxValueNameLen)
        return ERROR_INVALID_PARAMETER;
    return InWriteTransaction([&] { return SetLocked(key, name, type, data, size); });
}

LSTATUS RegistryStore::DeleteValue(KeyId key, std::string_view name) {
    std::lock_guard lock(mutex_);
    if (!EnsureOpen())
        return ERROR_CANTWRITE;
    return InWriteTransaction([&]() -> LSTATUS {
        int rc;
        if (RootHandle(key) == nullptr && !KeyExists(key, &rc))
            return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Failure(rc, true);
        Use d(db_->deleteValue);
        d.Int(1, key);
        d.Text(2, name);
        rc = d.Step();
        if (rc != SQLITE_DONE)
            return Failure(rc, true);
        return sqlite3_changes(db_->db) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegistryStore::EnumKey(KeyId key, DWORD index, std::string* name) {
    std::lock_guard lock(mutex_);
    if (!EnsureOpen())
        return ERROR_FILE_NOT_FOUND;
    Use q(db_->enumKey);
    q.Int(1, key);
    q.Int(2, index);
    int rc = q.Step();
    if (rc == SQLITE_ROW) {
        *name = q.ColText(0);
        return ERROR_SUCCESS;
    }
    if (rc != SQLITE_DONE)
        return Failure(rc, false);
    if (RootHandle(key) == nullptr && !KeyExists(key, &rc))
        return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Failure(rc, false);
    return ERROR_NO_MORE_ITEMS;
}

LSTATUS RegistryStore::EnumValue(KeyId key, DWORD index, RegValue* value) {
    std::lock_guard lock(mutex_);
    if (!EnsureOpen())
        return ERROR_FILE_NOT_FOUND;
    Use q(db_->enumValue);
    q.Int(1, key);
    q.Int(2, index);
    int rc = q.Step();
    if (rc == SQLITE_ROW) {
        value->name = q.ColText(0);
        value->type = static_cast<DWORD>(q.ColInt(1));
        const auto* blob = static_cast<const BYTE*>(sqlite3_column_blob(*q, 2));
        value->data.assign(blob, blob + sqlite3_column_bytes(*q, 2));
        return ERROR_SUCCESS;
    }
    if (rc != SQLITE_DONE)
        return Failure(rc, false);
    if (RootHandle(key) == nullptr && !KeyExists(key, &rc))
        return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Failure(rc, false);
    return ERROR_NO_MORE_ITEMS;
}

LSTATUS RegistryStore::QueryInfo(KeyId key, RegKeyInfo* info) {
    std::lock_guard lock(mutex_);
    if (!EnsureOpen())
        return ERROR_FILE_NOT_FOUND;
    int rc;
    if (RootHandle(key) == nullptr && !KeyExists(key, &rc))
        return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Failure(rc, false);
    RegKeyInfo out;
    {
        Use q(db_->keyInfo);
        q.Int(1, key);
        if ((rc = q.Step()) != SQLITE_ROW)
            return Failure(rc, false);
        out.subKeys = static_cast<DWORD>(q.ColInt(0));
        out.maxSubKeyLen = static_cast<DWORD>(q.ColInt(1));
    }
    {
        Use q(db_->valueInfo);
        q.Int(1, key);
        if ((rc = q.Step()) != SQLITE_ROW)
            return Failure(rc, false);
        out.values = static_cast<DWORD>(q.ColInt(0));
        out.maxValueNameLen = static_cast<DWORD>(q.ColInt(1));
        out.maxValueLen = static_cast<DWORD>(q.ColInt(2));
    }
    *info = out;
    return ERROR_SUCCESS;
}

LSTATUS RegistryStore::Walk(KeyId key, const WalkVisitor& visit) {
    std::lock_guard lock(mutex_);
    if (!EnsureOpen())
        return ERROR_FILE_NOT_FOUND;
    int rc;
    {
        Use b(db_->beginRead);
        if ((rc = b.Step()) != SQLITE_DONE)
            return Failure(rc, false);
    }
    struct Rollback {
        RegistryStore* self;
        ~Rollback() {
            if (self->db_ && sqlite3_get_autocommit(self->db_->db) == 0) {
                Use r(self->db_->rollback);
                r.Step();
            }
        }
    } endRead{this};

    if (RootHandle(key) == nullptr && !KeyExists(key, &rc))
        return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Failure(rc, false);

    // Depth first with an explicit stack, children pushed in reverse to come out in order.
    std::vector<std::pair<KeyId, std::string>> stack{{key, std::string()}};
    std::vector<RegValue> values;
    while (!stack.empty()) {
        auto [id, rel] = std::move(stack.back());
        stack.pop_back();
        values.clear();
        {
            Use q(db_->valueList);
            q.Int(1, id);
            while ((rc = q.Step()) == SQLITE_ROW) {
                RegValue v;
                v.name = q.ColText(0);
                v.type = static_cast<DWORD>(q.ColInt(1));
                const auto* blob = static_cast<const BYTE*>(sqlite3_column_blob(*q, 2));
                v.data.assign(blob, blob + sqlite3_column_bytes(*q, 2));
                values.push_back(std::move(v));
            }
            if (rc != SQLITE_DONE)
                return Failure(rc, false);
        }
        std::vector<std::pair<KeyId, std::string>> children;
        {
            Use q(db_->childList);
            q.Int(1, id);
            while ((rc = q.Step()) == SQLITE_ROW)
                children.emplace_back(q.ColInt(0), rel.empty() ? q.ColText(1) : rel + "\\" + q.ColText(1));
            if (rc != SQLITE_DONE)
                return Failure(rc, false);
        }
        visit(rel, values);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(std::move(*it));
    }
    return ERROR_SUCCESS;
}

LSTATUS RegistryStore::Apply(const std::vector<RegBatchOp>& ops) {
    std::lock_guard lock(mutex_);
    if (!EnsureOpen())
        return ERROR_CANTWRITE;
    return InWriteTransaction([&]() -> LSTATUS {
        for (const auto& op : ops) {
            if (RootHandle(op.root) == nullptr)
                return ERROR_INVALID_HANDLE;
            KeyId id = 0;
            LSTATUS status = ERROR_SUCCESS;
            switch (op.kind) {
            case RegBatchOp::Kind::DeleteTree:
            case RegBatchOp::Kind::DeleteValue:
                status = Lookup(op.root, op.path, &id);
                if (status == ERROR_FILE_NOT_FOUND)
                    continue;  // already gone
                if (status != ERROR_SUCCESS)
                    return status;
                if (op.kind == RegBatchOp::Kind::DeleteValue) {
                    Use d(db_->deleteValue);
                    d.Int(1, id);
                    d.Text(2, op.name);
                    if (int rc = d.Step(); rc != SQLITE_DONE)
                        return Failure(rc, true);
                    continue;
                }
                if (RootHandle(id) != nullptr)
                    return ERROR_ACCESS_DENIED;
                status = DeleteTreeLocked(id);
                break;
            case RegBatchOp::Kind::CreateKey:
                status = CreateLocked(op.root, op.path, &id, nullptr);
                break;
            case RegBatchOp::Kind::SetValue:
                if (op.name.size() > kMaxValueNameLen)
                    return ERROR_INVALID_PARAMETER;
                status = CreateLocked(op.root, op.path, &id, nullptr);
                if (status == ERROR_SUCCESS)
                    status = SetLocked(id, op.name, op.type, op.data.data(), static_cast<DWORD>(op.data.size()));
                break;
            }
            if (status != ERROR_SUCCESS)
                return status;
        }
        return ERROR_SUCCESS;
    });
}

std::string RegistryStore::IntegrityCheck() {
    std::lock_guard lock(mutex_);
    if (!EnsureOpen())
        return "the store cannot be used";
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_->db, "PRAGMA integrity_check", -1, &s, nullptr) != SQLITE_OK)
        return sqlite3_errmsg(db_->db);
    std::string result;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (!result.empty())
            result += "; ";
        result += t ? t : "";
    }
    if (rc != SQLITE_DONE)
        result = sqlite3_errmsg(db_->db);
    sqlite3_finalize(s);
    return result;
}

}  // namespace qm::sys
