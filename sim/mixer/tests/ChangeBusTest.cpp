// The change bus between processes, exercised within one process through several buses that
// share a directory (each stands for a process).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "sim/mixer/ChangeBus.h"

using namespace qm::sim;

namespace {

// Each test gets its own directory from mkdtemp, which creates it with mode 0700, so the buses
// accept it; TearDown removes it together with any socket files left in it.
class ChangeBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qm-bus-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string m_dir;
};

// Counts the entries ending in .sock, which is how a listening bus's socket file shows up in these
// tests; each comparison adds 1 or 0.
size_t SocketCount(const std::string& dir) {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        n += entry.path().extension() == ".sock";
    }
    return n;
}

}  // namespace

// Listen is idempotent and returns the same descriptor twice. Publish reaches each listening bus,
// the publisher included, in publishing order. Drain empties the queue, so a second Drain yields
// nothing.
TEST_F(ChangeBusTest, PublishReachesEveryListenerTheSenderIncluded) {
    ChangeBus a(m_dir), b(m_dir), quiet(m_dir);
    ASSERT_GE(a.Listen(), 0);
    ASSERT_GE(b.Listen(), 0);
    EXPECT_EQ(a.Listen(), a.Listen());
    a.Publish(14);
    quiet.Publish(15);  // a bus that does not listen may still send
    std::vector<DWORD> got;
    a.Drain(got);
    EXPECT_EQ(got, (std::vector<DWORD>{14, 15}));
    got.clear();
    b.Drain(got);
    EXPECT_EQ(got, (std::vector<DWORD>{14, 15}));
    got.clear();
    b.Drain(got);
    EXPECT_TRUE(got.empty());
}

// StopListening removes the bus's own socket file, and Publish is expected to remove a socket file
// that nothing reads any more.
TEST_F(ChangeBusTest, StoppedAndDeadListenersDisappear) {
    ChangeBus a(m_dir);
    ASSERT_GE(a.Listen(), 0);
    EXPECT_EQ(SocketCount(m_dir), 1u);
    a.StopListening();
    EXPECT_EQ(SocketCount(m_dir), 0u);

    // A socket file whose process died: bound once, closed without removal.
    std::string stale = m_dir + "/99999-0.sock";
    int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", stale.c_str());
    // bind creates the socket file; closing the descriptor without unlink leaves the file behind
    // with no reader, as a process that died would.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
    ASSERT_TRUE(std::filesystem::exists(stale));
    a.Publish(3);
    EXPECT_FALSE(std::filesystem::exists(stale));
}

// A short text and an eight-byte datagram with a tag the bus does not use are both dropped by
// Drain; only the real message 9 comes out.
TEST_F(ChangeBusTest, ForeignDatagramsAreIgnored) {
    ChangeBus a(m_dir);
    int fd = a.Listen();
    ASSERT_GE(fd, 0);
    int sender = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path;
    // Only a's socket is in the directory, so the loop ends with its path.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
        path = entry.path();
    }
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const char junk[] = "hello, mixer";
    ASSERT_GT(sendto(sender, junk, sizeof junk, 0, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const unsigned char wrongTag[8] = {1, 2, 3, 4, 14, 0, 0, 0};
    ASSERT_GT(sendto(sender, wrongTag, 8, 0, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(sender);
    a.Publish(9);
    std::vector<DWORD> got;
    a.Drain(got);
    EXPECT_EQ(got, (std::vector<DWORD>{9}));
}

// Listen refuses a directory with mode 0777 and accepts it again at 0700. A sender that finds the
// directory writable by others delivers nothing, so a drains an empty queue.
TEST_F(ChangeBusTest, ADirectoryOthersCanWriteIsNotUsed) {
    ASSERT_EQ(chmod(m_dir.c_str(), 0777), 0);
    ChangeBus a(m_dir);
    EXPECT_LT(a.Listen(), 0);
    ASSERT_EQ(chmod(m_dir.c_str(), 0700), 0);
    EXPECT_GE(a.Listen(), 0);

    // Nor does a sender tell the sockets of such a directory what changed.
    ChangeBus sender(m_dir);
    ASSERT_EQ(chmod(m_dir.c_str(), 0777), 0);
    sender.Publish(5);
    ASSERT_EQ(chmod(m_dir.c_str(), 0700), 0);
    std::vector<DWORD> got;
    a.Drain(got);
    EXPECT_TRUE(got.empty());
}

TEST(ChangeBusDirectory, DependsOnTheStoreAndFitsASocketPath) {
    std::string a = ChangeBus::DirectoryFor("/some/long/path/to/a/registry.db|SixChannel");
    std::string b = ChangeBus::DirectoryFor("/some/long/path/to/a/registry.db|FourChannel");
    EXPECT_NE(a, b);
    EXPECT_EQ(a, ChangeBus::DirectoryFor("/some/long/path/to/a/registry.db|SixChannel"));
    // DirectoryFor depends only on the store key, and its result leaves at least 24 characters of
    // sun_path free.
    EXPECT_LT(a.size() + 24, sizeof(sockaddr_un::sun_path));
}

// All 600 datagrams are sent before the watcher reads any. The ids received must run 1, 2, 3 and
// so on without gaps, and Drain must return true exactly when fewer than 600 arrived.
TEST_F(ChangeBusTest, ABusyWatcherLearnsThatItMissedMessages) {
    ChangeBus watcher(m_dir), sender(m_dir);
    ASSERT_GE(watcher.Listen(), 0);
    constexpr DWORD kBurst = 600;  // more than any datagram queue holds
    for (DWORD id = 1; id <= kBurst; ++id) {
        sender.Publish(id);
    }
    std::vector<DWORD> got;
    const bool lost = watcher.Drain(got);
    ASSERT_FALSE(got.empty());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i], i + 1) << "messages arrive in order";
    }
    EXPECT_EQ(lost, got.size() < kBurst);
    // Linux exposes the per-socket datagram queue limit here; when it is clearly below the burst,
    // loss is required rather than merely allowed.
    if (FILE* f = std::fopen("/proc/sys/net/unix/max_dgram_qlen", "r")) {
        unsigned qlen = 0;
        if (std::fscanf(f, "%u", &qlen) == 1 && qlen + 1 < kBurst) {
            EXPECT_TRUE(lost) << "a queue of " << qlen << " cannot hold the burst";
        }
        std::fclose(f);
    }
    got.clear();
    // Only one Drain reports the loss; later drains, including the one that receives 7, return
    // false.
    EXPECT_FALSE(watcher.Drain(got)) << "the loss is reported once";
    sender.Publish(7);
    EXPECT_FALSE(watcher.Drain(got));
    EXPECT_EQ(got, (std::vector<DWORD>{7}));
}
