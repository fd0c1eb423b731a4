// Opening the registry store: where the file lives, recognising (or creating) our database, and
// what happens when it cannot be used.

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/sys/RegistryStore.h"
#include "platform/sys/RegistryStoreDb.h"

namespace qm::sys {

namespace {

// Marks our databases, so a foreign SQLite file named by mistake is refused, not rewritten.
constexpr int kApplicationId = 0x514D5247;  // "QMRG"
constexpr int kSchemaVersion = 1;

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

}  // namespace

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
