// The registry store's operations on keys and values, each on the cached statements, each write
// in one IMMEDIATE transaction.

#include "platform/sys/RegistryStore.h"

#include <sqlite3.h>

#include <cstring>

#include "platform/sys/RegistryStoreDb.h"

namespace qm::sys {

namespace {

// Limits: each key name in SplitKeyPath, value names in QueryValue, SetValue and Apply, and the
// number of names in one path.
constexpr std::size_t kMaxKeyNameLen = 255;
constexpr std::size_t kMaxValueNameLen = 16383;
constexpr std::size_t kMaxDepth = 512;

}  // namespace

// *rc lets callers tell SQLITE_DONE, meaning no such key (a handle whose key was deleted), from a
// database error.
bool RegistryStore::KeyExists(KeyId id, int* rc) {
    Use q(db_->keyExists);
    q.Int(1, id);
    *rc = q.Step();
    return *rc == SQLITE_ROW;
}

// The views point into path, so names stay valid only while the caller's string does. Example:
// "A\B\" gives A and B; "A\\B" fails on the empty name between the backslashes; "\" alone fails,
// because removing the trailing backslash leaves one empty name.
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
    // Depth is checked only after the whole path has been split.
    return names->size() <= kMaxDepth;
}

// True when the path cache may be used: nothing was committed by another connection since it
// was filled. Our own commits do not change data_version and only our deletions can make an
// entry stale; those clear the cache themselves.
bool RegistryStore::CacheValid() {
    Use q(db_->dataVersion);
    // If the version cannot be read, the cache is emptied and not used for this lookup.
    if (q.Step() != SQLITE_ROW) {
        pathCache_.clear();
        return false;
    }
    std::int64_t version = q.ColInt(0);
    // cacheVersion_ starts at -1, so the first check always clears the cache and records the
    // version.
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
    // Single-name paths cost one query anyway and are not cached. Caching happens only when no
    // transaction is open, so nothing seen inside a write that may still roll back is kept.
    // CacheValid runs last and only when the other conditions hold.
    bool useCache = names.size() > 1 && sqlite3_get_autocommit(db_->db) && CacheValid();
    if (useCache) {
        // The key lowercases ASCII only, matching the store's case-insensitive names. Example:
        // base 2 with "Software\Foo" becomes "2:software\foo".
        cacheKey = std::to_string(base) + ':';
        for (char c : path)
            cacheKey.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        if (auto it = pathCache_.find(cacheKey); it != pathCache_.end()) {
            *result = it->second;
            return ERROR_SUCCESS;
        }
    }
    // The walk goes one name at a time from base and stops at the first name with no matching
    // child.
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
        // The cache is bounded at 1024 entries by dropping all of them at once.
        if (pathCache_.size() >= 1024)
            pathCache_.clear();
        pathCache_.emplace(std::move(cacheKey), id);
    }
    *result = id;
    return ERROR_SUCCESS;
}

// The caller holds mutex_. The body runs inside the transaction opened by begin and commits only
// when it returns ERROR_SUCCESS; a failed body or a failed commit rolls back. The rollback runs
// only while a transaction is still open, since an error may already have ended it.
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
    // As with every read, an unusable store is reported like a missing key.
    if (!EnsureOpen())
        return ERROR_FILE_NOT_FOUND;
    return Lookup(base, path, result);
}

// The caller holds mutex_ inside a write transaction. The base is checked first so a deleted
// handle fails instead of gaining new child rows. made ends up describing only the last name; an
// empty path returns base with made false.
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
        // The new key's id is the rowid of the row just inserted.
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
    // The outputs are written only after a successful commit, so a rolled-back create leaves the
    // caller's variables untouched.
    LSTATUS status = InWriteTransaction([&] { return CreateLocked(base, path, &id, &made); });
    if (status == ERROR_SUCCESS) {
        *result = id;
        if (created)
            *created = made;
    }
    return status;
}

LSTATUS RegistryStore::DeleteTreeLocked(KeyId key) {
    // The cache is cleared first because deleted ids may be cached, and our own commits do not
    // change data_version. Values are deleted before keys, both statements bound to the same id.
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
    // The lookup runs inside the write transaction, so finding and deleting see one state; the
    // path cache is not used there. A root is never deleted, and a key with subkeys is refused
    // unless recursive, both with ERROR_ACCESS_DENIED.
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
    // A name longer than any stored one cannot exist, so it is reported as missing without a
    // query.
    if (name.size() > kMaxValueNameLen)
        return ERROR_FILE_NOT_FOUND;
    Use q(db_->getValue);
    q.Int(1, key);
    q.Text(2, name);
    int rc = q.Step();
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE)
            return Failure(rc, false);
        // With no row, the key itself is checked so a deleted handle gets ERROR_KEY_DELETED rather
        // than ERROR_FILE_NOT_FOUND.
        if (RootHandle(key) == nullptr && !KeyExists(key, &rc))
            return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Failure(rc, false);
        return ERROR_FILE_NOT_FOUND;
    }
    const void* blob = sqlite3_column_blob(*q, 1);
    auto size = static_cast<DWORD>(sqlite3_column_bytes(*q, 1));
    if (type)
        *type = static_cast<DWORD>(q.ColInt(0));
    // Without dataSize only the type is returned.
    if (!dataSize)
        return ERROR_SUCCESS;
    // Example: a 10-byte value with *dataSize 4 returns ERROR_MORE_DATA with *dataSize 10 and
    // copies nothing; with data null it succeeds with *dataSize 10.
    if (data) {
        if (*dataSize < size) {
            *dataSize = size;
            return ERROR_MORE_DATA;
        }
        // SQLite returns a null blob for zero-length data, so the copy is skipped when the size is
        // 0.
        if (size)
            std::memcpy(data, blob, size);
    }
    *dataSize = size;
    return ERROR_SUCCESS;
}

LSTATUS RegistryStore::SetLocked(KeyId key, std::string_view name, DWORD type, const BYTE* data, DWORD size) {
    int rc;
    // The existence check runs in the same transaction as the write, so a key deleted by another
    // process cannot receive the value.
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
    // Over-long names are rejected before any transaction is started.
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
        // No changed row means the value did not exist.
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
    // One row is the subkey at index; no row means either past the last or a deleted key, told
    // apart below.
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
    // The key is checked first; both info queries are expected to return exactly one row, and
    // anything else is treated as a failure.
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
        // A read transaction gives the consistent snapshot; endRead rolls it back on every return
        // path, including a visitor that throws.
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
        // Example: key with children A and then B, where A has child C, is visited as "", "A",
        // "A\C", "B", because the children are pushed in reverse.
        auto [id, rel] = std::move(stack.back());
        stack.pop_back();
        values.clear();
        {
            // Values and children are read in full before visit runs, so no statement is in
            // progress during the callback.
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
    // Every op must name a predefined root. Any failure returns from the body, and
    // InWriteTransaction rolls back every op already applied.
    return InWriteTransaction([&]() -> LSTATUS {
        for (const auto& op : ops) {
            if (RootHandle(op.root) == nullptr)
                return ERROR_INVALID_HANDLE;
            KeyId id = 0;
            LSTATUS status = ERROR_SUCCESS;
            switch (op.kind) {
            case RegBatchOp::Kind::DeleteTree:
            case RegBatchOp::Kind::DeleteValue:
                // A deletion whose key is already missing is skipped. A DeleteValue succeeds
                // whether or not the value existed.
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
                // A DeleteTree with an empty path names the root itself, which is refused.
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
                // SetValue creates the key path first, so a batch needs no separate CreateKey for
                // a key it fills.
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


}  // namespace qm::sys
