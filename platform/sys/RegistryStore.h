#pragma once
// The registry store: one SQLite database shared by every process of the program (panel, qmctl,
// the simulated card). The Reg* functions of Registry.h and the .reg text format sit on top of
// it; nothing else should need it directly.
//
// Keys form a tree below five fixed roots; key and value names compare without regard to ASCII
// case and keep the case they were created with. Subkeys and values enumerate in creation order
// (overwriting a value keeps its place). Every write is one IMMEDIATE transaction, so a process
// killed at any instant leaves the last committed state, and concurrent writers queue on the
// database lock instead of losing each other's work.
//
// The database opens lazily, once per process (again after fork). A store file that cannot be
// used is reported once on stderr and never written to; from then on reads fail as for a missing
// key and writes fail.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sys/Registry.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qm::sys {

using KeyId = std::int64_t;

struct RegValue {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    friend bool operator==(const RegValue&, const RegValue&) = default;
};

// One step of a batch applied in a single transaction (the .reg importer). Paths are below
// the root; an empty path is the root itself.
struct RegBatchOp {
    enum class Kind { DeleteTree, CreateKey, SetValue, DeleteValue };
    Kind kind = Kind::CreateKey;
    KeyId root = 0;
    std::string path;
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct RegKeyInfo {
    DWORD subKeys = 0;
    DWORD maxSubKeyLen = 0;     // characters, without the terminator
    DWORD values = 0;
    DWORD maxValueNameLen = 0;  // characters, without the terminator
    DWORD maxValueLen = 0;      // bytes
};

class RegistryStore {
public:
    // The process-wide store on the file named by QM_REGISTRY or the default location.
    static RegistryStore& Instance();

    // QM_REGISTRY, else $XDG_STATE_HOME/quelmark/registry.db, else
    // ~/.local/state/quelmark/registry.db.
    static std::string DefaultPath();

    // The store id of a predefined root handle, or 0 when the handle is not one of the five roots.
    static KeyId RootId(HKEY root);
    // The root handle of a store id 1..6, or nullptr.
    static HKEY RootHandle(KeyId id);

    explicit RegistryStore(std::string path);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    const std::string& Path() const { return path_; }
    // Opens the database if that has not been tried in this process; false when it is unusable.
    bool Usable();

    // Finds the key at path below base (an empty path is base itself).
    LSTATUS OpenKey(KeyId base, std::string_view path, KeyId* result);
    // Finds or creates the key at path below base, creating every missing key on the way.
    LSTATUS CreateKey(KeyId base, std::string_view path, KeyId* result, bool* created);
    // Deletes the key at path below base: only when it has no subkeys, unless recursive.
    LSTATUS DeleteKey(KeyId base, std::string_view path, bool recursive);

    // RegQueryValueExA's contract on the size and buffer: data may be null to ask the size;
    // ERROR_MORE_DATA with the needed size in *dataSize when the buffer is too small.
    LSTATUS QueryValue(KeyId key, std::string_view name, DWORD* type, BYTE* data, DWORD* dataSize);
    LSTATUS SetValue(KeyId key, std::string_view name, DWORD type, const BYTE* data, DWORD size);
    LSTATUS DeleteValue(KeyId key, std::string_view name);

    LSTATUS EnumKey(KeyId key, DWORD index, std::string* name);
    LSTATUS EnumValue(KeyId key, DWORD index, RegValue* value);
    LSTATUS QueryInfo(KeyId key, RegKeyInfo* info);

    // Visits key and every key below it, parents first, siblings in creation order, from one
    // consistent snapshot. relPath is the path below key ("" for key itself).
    using WalkVisitor = std::function<void(const std::string& relPath, const std::vector<RegValue>& values)>;
    LSTATUS Walk(KeyId key, const WalkVisitor& visit);

    // Applies every op in one transaction: all or nothing.
    LSTATUS Apply(const std::vector<RegBatchOp>& ops);

    // SQLite's integrity check: "ok", or what is wrong.
    std::string IntegrityCheck();

private:
    struct Db;

    bool EnsureOpen();
    // One attempt to open the file. *busy says the failure was another process holding a lock
    // (as when several processes create a new store at once), which a later attempt gets past.
    bool OpenNow(std::string* reason, bool* busy);
    void MarkBroken(const std::string& reason);
    LSTATUS Failure(int rc, bool write);
    bool KeyExists(KeyId id, int* rc);
    LSTATUS Lookup(KeyId base, std::string_view path, KeyId* result);
    LSTATUS CreateLocked(KeyId base, std::string_view path, KeyId* result, bool* created);
    LSTATUS SetLocked(KeyId key, std::string_view name, DWORD type, const BYTE* data, DWORD size);
    LSTATUS DeleteTreeLocked(KeyId key);
    template <class F> LSTATUS InWriteTransaction(F&& body);
    bool CacheValid();

    // Paths already resolved by this process: (base id, path in lower case) -> key id. Key ids
    // are never reused, so an entry goes stale only when a key is deleted; the cache is dropped
    // whenever another process has committed anything, and on our own deletions.
    std::unordered_map<std::string, KeyId> pathCache_;
    std::int64_t cacheVersion_ = -1;

    std::string path_;
    std::mutex mutex_;
    std::unique_ptr<Db> db_;
    long pid_ = 0;
    bool broken_ = false;
    bool reported_ = false;
};

// The number of key handles this process has open (for leak checks in tests).
std::size_t OpenKeyHandleCount();

// Splits a backslash path into its key names. An empty path has none; one trailing backslash is
// allowed; an empty name elsewhere or a name longer than 255 characters makes it invalid.
bool SplitKeyPath(std::string_view path, std::vector<std::string_view>* names);

}  // namespace qm::sys
