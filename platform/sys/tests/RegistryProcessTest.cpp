// The store shared by real processes: concurrent writers, a writer killed mid-stream, and store
// files that cannot be used.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/Registry.h"
#include "platform/sys/RegistryStore.h"

namespace {

namespace fs = std::filesystem;
// Every test here uses this key, which SetUp deletes before each test.
constexpr const char* kKey = "Software\\QmProcessTest";

// Runs body in a child process; returns its exit status (or 128 + signal).
int InChild(const std::function<int()>& body) {
    // The child leaves through _exit with the body's result, so it runs no exit handlers and
    // reports nothing to the test runner; a death by signal is reported as 128 plus its number, so
    // SIGKILL gives 137.
    pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Each call creates or opens the key, sets one value and closes it, so every write goes through
// the store on its own; any failing step gives false.
bool WriteValue(const std::string& name, DWORD value) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    bool ok = RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

// size is 4, so a value larger than a DWORD reads as a failure, just as a missing key or value
// does.
bool ReadValue(const std::string& name, DWORD* value) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 4;
    bool ok = RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) ==
              ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

// Reads the whole file as bytes, for comparing store contents and for reading redirected messages.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class RegistryProcesses : public ::testing::Test {
protected:
    // Nothing else is prepared; tests that need their own store file set QM_REGISTRY inside a
    // child process.
    void SetUp() override {
        LSTATUS s = SHDeleteKeyA(HKEY_CURRENT_USER, kKey);
        ASSERT_TRUE(s == ERROR_SUCCESS || s == ERROR_FILE_NOT_FOUND) << s;
    }
};

// Each child writes 300 values of its own and, after each one, the value shared; all 601 values
// must exist afterwards with the right data.
TEST_F(RegistryProcesses, TwoWritersOfOneKeyLoseNothing) {
    constexpr int kWrites = 300;
    int gate[2];
    // The children block reading this pipe, so neither starts before the parent writes.
    ASSERT_EQ(0, pipe(gate));
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        if (children[c] == 0) {
            // The child closes its copy of the write end so that, if the parent closes without
            // writing, its read sees end of file and it stops with status 3 instead of waiting.
            close(gate[1]);
            char go;
            if (read(gate[0], &go, 1) != 1)
                _exit(3);
            for (int i = 0; i < kWrites; ++i) {
                if (!WriteValue("w" + std::to_string(c) + "_" + std::to_string(i), static_cast<DWORD>(i)))
                    _exit(1);
                if (!WriteValue("shared", static_cast<DWORD>(c)))
                    _exit(2);
            }
            _exit(0);
        }
    }
    close(gate[0]);
    // Two bytes, one for each waiting child.
    ASSERT_EQ(2, write(gate[1], "go", 2));  // both children start at once
    close(gate[1]);
    // A child's status is 1 or 2 when a write failed, and 3 when it never got its start byte.
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(0, WEXITSTATUS(status)) << "a write failed in the child";
    }
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < kWrites; ++i) {
            DWORD v = 0xFFFFFFFF;
            std::string name = "w" + std::to_string(c) + "_" + std::to_string(i);
            ASSERT_TRUE(ReadValue(name, &v)) << name;
            EXPECT_EQ(static_cast<DWORD>(i), v);
        }
    }
    HKEY key;
    DWORD values = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key));
    ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                                              nullptr, nullptr, nullptr, nullptr));
    RegCloseKey(key);
    // 300 names per child, twice, plus shared, which both children wrote under one name.
    EXPECT_EQ(2u * kWrites + 1, values);
}

// A value counts as acknowledged only after WriteValue returned success in the child; killing the
// child at any point must not lose one of those or damage the store.
TEST_F(RegistryProcesses, AWriterKilledMidStreamLeavesEveryAcknowledgedWrite) {
    for (int round = 0; round < 3; ++round) {
        int acks[2];
        ASSERT_EQ(0, pipe(acks));
        pid_t child = fork();
        if (child == 0) {
            close(acks[0]);
            // The loop never ends by itself; the child stops only when killed or when a write
            // fails.
            for (DWORD i = 0;; ++i) {
                if (!WriteValue("r" + std::to_string(round) + "_" + std::to_string(i), i))
                    _exit(1);
                if (write(acks[1], &i, sizeof i) != sizeof i)
                    _exit(2);
            }
        }
        // The parent closes its copy of the write end, so once the killed child's copy is gone the
        // draining read below reaches end of file instead of blocking.
        close(acks[1]);
        std::set<DWORD> acknowledged;
        DWORD i;
        // Kill at a different point each round; the child is writing continuously.
        while (acknowledged.size() < 100u + 37u * round && read(acks[0], &i, sizeof i) == sizeof i)
            acknowledged.insert(i);
        // The child is killed after 100, 137 and 174 acknowledgements in rounds 0, 1 and 2.
        kill(child, SIGKILL);
        // Acknowledgements already in the pipe when the child died are still read and counted.
        while (read(acks[0], &i, sizeof i) == sizeof i)
            acknowledged.insert(i);
        close(acks[0]);
        int status = 0;
        waitpid(child, &status, 0);
        // A child that exited normally stopped on a write or pipe failure, not by the signal.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: a write failed";

        EXPECT_EQ("ok", qm::sys::RegistryStore::Instance().IntegrityCheck());
        // A write that completed but whose acknowledgement was never sent is not checked; only
        // acknowledged values must be present with their own number.
        for (DWORD n : acknowledged) {
            DWORD v = 0xFFFFFFFF;
            std::string name = "r" + std::to_string(round) + "_" + std::to_string(n);
            ASSERT_TRUE(ReadValue(name, &v)) << name;
            EXPECT_EQ(n, v);
        }
        // A new process sees the same.
        EXPECT_EQ(0, InChild([&] {
            DWORD v;
            // The largest acknowledged number, taken from the end of the ordered set, is read by a
            // fresh process.
            return ReadValue("r" + std::to_string(round) + "_" + std::to_string(*acknowledged.rbegin()), &v) ? 0 : 1;
        }));
    }
}

// A store file that cannot be used: each case makes one, then a child process works on it.
struct BadStore {
    // Label of the case, also used to pick where its store file goes.
    const char* what;
    const char* reason;  // part of the message
    // Builds the unusable file, or whatever blocks it, at the given path.
    std::function<void(const fs::path&)> make;
};

// Builds a real SQLite database with application_id and user_version set, which the
// another-program case leaves unset, fills it with 2000 rows of 100 random bytes so it spans many
// pages, then overwrites two pages in the middle.
void MakeDamaged(const fs::path& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db,
                                      "PRAGMA application_id=0x514D5247; PRAGMA user_version=1;"
                                      "CREATE TABLE t(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 "
                                      "FROM n WHERE i < 2000) INSERT INTO t SELECT randomblob(100) FROM n;",
                                      nullptr, nullptr, nullptr));
    sqlite3_close(db);
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // With SQLite's default 4096-byte pages this starts at the fourth page, and the 8192 bytes of
    // fill cover it and the fifth.
    f.seekp(4096 * 3);
    std::string junk(4096 * 2, '\xA5');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

// Each case runs in a child process with stderr sent to a file, because the test checks that the
// store's message names the file, gives the reason, appears once, and that the file is not
// changed.
TEST_F(RegistryProcesses, AStoreThatCannotBeUsedIsReportedOnceAndLeftAlone) {
    fs::path dir = fs::temp_directory_path() / ("qm_badstore_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // Cases: plain text, a database holding only another table, damaged pages, and a plain file
    // where the store's folder must go.
    const BadStore cases[] = {
        {"not a database", "not a database",
         [](const fs::path& p) { std::ofstream(p) << std::string(5000, 'x') << "some text, not a database\n"; }},
        {"another program's database", "another program",
         [](const fs::path& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('mine');", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         }},
        {"damaged pages", "damaged", MakeDamaged},
        {"folder cannot be made", "cannot create its folder",
         [](const fs::path& p) { std::ofstream(p.parent_path()) << "a file where a folder should be"; }},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own folder so their store files and messages stay apart.
        fs::path sub = dir / std::to_string(n++);
        fs::create_directories(sub);
        fs::path store = sub / "registry.db";
        if (std::string(c.what) == "folder cannot be made")
            store = sub / "blocker" / "registry.db";
        c.make(store);
        // Kept to check afterwards that the file was left untouched; in the blocker case no store
        // file exists, the string stays empty and the check is skipped.
        std::string before = fs::exists(store) ? ReadFile(store) : std::string();
        fs::path err = sub / "stderr.txt";

        int status = InChild([&] {
            // Set in the child only, so this process keeps its own store.
            setenv("QM_REGISTRY", store.c_str(), 1);
            int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // Everything the child writes to stderr lands in the file read below.
            dup2(fd, 2);
            HKEY key = nullptr;
            DWORD v = 1, size = 4;
            int bad = 0;
            // Three rounds of the same four calls, so a message repeated per call or per round
            // shows up as a second report.
            for (int round = 0; round < 3; ++round) {
                // Reads must say not found and writes must not succeed; bad counts each call that
                // does otherwise and becomes the exit status, from 0 to 12.
                bad += RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_ALL_ACCESS, &key) != ERROR_FILE_NOT_FOUND;
                bad += RegQueryValueExA(HKEY_CURRENT_USER, "x", nullptr, nullptr, reinterpret_cast<BYTE*>(&v),
                                        &size) != ERROR_FILE_NOT_FOUND;
                bad += RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                       &key, nullptr) == ERROR_SUCCESS;
                bad += RegSetValueExA(HKEY_CURRENT_USER, "x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4) ==
                       ERROR_SUCCESS;
            }
            return bad;
        });
        EXPECT_EQ(0, status) << c.what << ": an operation did not fail as it should";
        std::string messages = ReadFile(err);
        // The message must name the store path; finding it again past the first match means it was
        // reported more than once.
        std::size_t first = messages.find(store.string());
        EXPECT_NE(std::string::npos, first) << c.what << ": " << messages;
        EXPECT_EQ(std::string::npos, messages.find(store.string(), first + 1)) << c.what << ": reported twice";
        EXPECT_NE(std::string::npos, messages.find(c.reason)) << c.what << ": " << messages;
        if (!before.empty()) {
            EXPECT_TRUE(before == ReadFile(store)) << c.what << ": the file was changed";
        }
    }
    fs::remove_all(dir);
}

// A process that has read a key must see it replaced when another process deletes and
// recreates it, not the key it resolved before.
TEST_F(RegistryProcesses, AKeyReplacedByAnotherProcessIsSeenAtOnce) {
    // Both helpers take a path below kKey and open it afresh on each call, as a separate reader
    // would.
    auto write = [](const char* sub, DWORD value) {
        HKEY key = nullptr;
        std::string path = std::string(kKey) + "\\" + sub;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return false;
        bool ok = RegSetValueExA(key, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4) == ERROR_SUCCESS;
        RegCloseKey(key);
        return ok;
    };
    auto read = [](const char* sub, DWORD* value) {
        HKEY key = nullptr;
        std::string path = std::string(kKey) + "\\" + sub;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            return false;
        DWORD size = 4;
        bool ok = RegQueryValueExA(key, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) ==
                  ERROR_SUCCESS;
        RegCloseKey(key);
        return ok;
    };
    ASSERT_TRUE(write("A\\B", 1));
    DWORD v = 0;
    // Read in other letter case, so the key is found through case-insensitive names.
    ASSERT_TRUE(read("a\\b", &v));
    ASSERT_EQ(1u, v);
    // The child deletes the whole tree and makes A\B again holding 2; the parent's next read must
    // then return 2.
    ASSERT_EQ(0, InChild([&] { return SHDeleteKeyA(HKEY_CURRENT_USER, kKey) == ERROR_SUCCESS && write("A\\B", 2) ? 0 : 1; }));
    ASSERT_TRUE(read("A\\B", &v));
    EXPECT_EQ(2u, v);
    // After a delete with no recreation, the parent's read must fail.
    ASSERT_EQ(0, InChild([&] { return SHDeleteKeyA(HKEY_CURRENT_USER, kKey) == ERROR_SUCCESS ? 0 : 1; }));
    EXPECT_FALSE(read("A\\B", &v));
}

TEST_F(RegistryProcesses, ProcessesStartingOnANewStoreTogetherShareIt) {
    // Removing the main file and SQLite's -wal and -shm side files first makes the four children
    // meet a store that does not yet exist.
    fs::path store = fs::temp_directory_path() / ("qm_fresh_" + std::to_string(getpid()) + ".db");
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(store.string() + suffix);
    constexpr int kProcesses = 4;
    int gate[2];
    ASSERT_EQ(0, pipe(gate));
    std::vector<pid_t> children;
    for (int c = 0; c < kProcesses; ++c) {
        pid_t pid = fork();
        if (pid == 0) {
            close(gate[1]);
            // The store path is set before the wait, so all four reach the same new file as soon
            // as they are let go.
            setenv("QM_REGISTRY", store.c_str(), 1);
            char go;
            if (read(gate[0], &go, 1) != 1)
                _exit(3);
            _exit(WriteValue("p" + std::to_string(c), static_cast<DWORD>(c)) ? 0 : 1);
        }
        children.push_back(pid);
    }
    close(gate[0]);
    // Four bytes, one for each waiting child.
    ASSERT_EQ(kProcesses, write(gate[1], "gogo", kProcesses));
    close(gate[1]);
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // A fresh process must read every child's value, p0 to p3 holding 0 to 3.
    EXPECT_EQ(0, InChild([&] {
        setenv("QM_REGISTRY", store.c_str(), 1);
        for (int c = 0; c < kProcesses; ++c) {
            DWORD v = 99;
            if (!ReadValue("p" + std::to_string(c), &v) || v != static_cast<DWORD>(c))
                return 1;
        }
        return 0;
    }));
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(store.string() + suffix);
}

TEST_F(RegistryProcesses, MissingFoldersOfTheStoreAreCreated) {
    fs::path dir = fs::temp_directory_path() / ("qm_newstore_" + std::to_string(getpid()));
    // dir, a and b are all missing, so the first write must create three folders before the file
    // itself.
    fs::remove_all(dir);
    fs::path store = dir / "a" / "b" / "registry.db";
    EXPECT_EQ(0, InChild([&] {
        setenv("QM_REGISTRY", store.c_str(), 1);
        return WriteValue("x", 5) ? 0 : 1;
    }));
    EXPECT_TRUE(fs::exists(store));
    // A second process reading 5 shows that the created file holds the write.
    EXPECT_EQ(0, InChild([&] {
        setenv("QM_REGISTRY", store.c_str(), 1);
        DWORD v = 0;
        return ReadValue("x", &v) && v == 5 ? 0 : 1;
    }));
    fs::remove_all(dir);
}

}  // namespace
