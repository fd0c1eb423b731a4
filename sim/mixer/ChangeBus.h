#pragma once
// Tells every process that watches the simulated mixer which control changed. Each watching
// process binds a unix datagram socket in a runtime directory shared by everyone who uses the
// same store and layout; a setter sends the control id to every socket there once its write has
// committed. Nobody polls: watchers sleep in poll() on their socket. Sockets left behind by dead
// processes refuse the message and are removed by the sender.
//
// A datagram queue holds only a few messages (net.unix.max_dgram_qlen, often 10). When a busy
// watcher's queue is full, the sender leaves a "lost" mark beside its socket instead of waiting,
// and the watcher, finding the mark after it drained its queue, learns that it missed changes.

#include <string>
#include <vector>

#include "platform/core/WinTypes.h"

namespace qm::sim {

class ChangeBus {
public:
    // directory: where the sockets live; created (mode 0700) when missing.
    explicit ChangeBus(std::string directory);
    ~ChangeBus();
    ChangeBus(const ChangeBus&) = delete;
    ChangeBus& operator=(const ChangeBus&) = delete;

    // The runtime directory for a store identity: $XDG_RUNTIME_DIR (or /tmp) plus a name made of
    // the user id and a hash of the identity, short enough for socket paths.
    static std::string DirectoryFor(const std::string& identity);

    // Binds this process's socket (once; later calls return the same descriptor). -1 on failure.
    int Listen();
    void StopListening();
    bool Listening() const { return m_listenFd >= 0; }

    // Sends the control id to every live socket of the directory, this process's included.
    void Publish(DWORD controlId);
    // Reads every message waiting on the socket, without blocking. Returns true when messages
    // were lost since the last drain: the caller must then assume that anything changed.
    bool Drain(std::vector<DWORD>& controlIds);

    const std::string& Directory() const { return m_directory; }

private:
    bool EnsureDirectory();
    // Whether the directory exists, is ours and nobody else may enter it (reported once when not).
    bool IsPrivate();

    std::string m_directory;
    std::string m_socketPath;
    int m_listenFd = -1;
    int m_sendFd = -1;
    bool m_warned = false;
};

// A change message as it travels: 8 bytes, a tag then the control id, little-endian.
constexpr DWORD kChangeTag = 0x4358514Du;  // "MQXC"
bool DecodeChangeMessage(const void* data, size_t size, DWORD* controlId);

}  // namespace qm::sim
