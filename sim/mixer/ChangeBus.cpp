#include "sim/mixer/ChangeBus.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qm::sim {

namespace {

std::atomic<unsigned> g_socketSerial{0};

bool FillAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path) {
        return false;
    }
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

void PutLe32(unsigned char* p, DWORD v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

DWORD GetLe32(const unsigned char* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

}  // namespace

bool DecodeChangeMessage(const void* data, size_t size, DWORD* controlId) {
    if (size != 8) {
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (GetLe32(bytes) != kChangeTag) {
        return false;
    }
    *controlId = GetLe32(bytes + 4);
    return true;
}

ChangeBus::ChangeBus(std::string directory) : m_directory(std::move(directory)) {}

ChangeBus::~ChangeBus() {
    StopListening();
    if (m_sendFd >= 0) {
        close(m_sendFd);
    }
}

std::string ChangeBus::DirectoryFor(const std::string& identity) {
    // FNV-1a: short and stable; collisions only make two stores share notifications.
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : identity) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base = runtime != nullptr && *runtime == '/' ? runtime : "/tmp";
    char name[64];
    std::snprintf(name, sizeof name, "/qm-mixer-%u-%016llx", static_cast<unsigned>(getuid()),
                  static_cast<unsigned long long>(hash));
    return base + name;
}

bool ChangeBus::EnsureDirectory() {
    if (mkdir(m_directory.c_str(), 0700) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "mixer: cannot create %s: %s\n", m_directory.c_str(), std::strerror(errno));
        return false;
    }
    return IsPrivate();
}

bool ChangeBus::IsPrivate() {
    // In a shared /tmp someone else could have made it first, to listen in, to block us, or to
    // plant links where the sender leaves its loss marks.
    struct stat st {};
    if (lstat(m_directory.c_str(), &st) != 0) {
        return false;  // nobody has listened yet
    }
    if (S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0) {
        return true;
    }
    if (!m_warned) {
        m_warned = true;
        std::fprintf(stderr, "mixer: %s is not a private directory of this user; no change messages\n",
                     m_directory.c_str());
    }
    return false;
}

int ChangeBus::Listen() {
    if (m_listenFd >= 0) {
        return m_listenFd;
    }
    if (!EnsureDirectory()) {
        return -1;
    }
    char name[64];
    std::snprintf(name, sizeof name, "/%d-%u.sock", static_cast<int>(getpid()), g_socketSerial++);
    std::string path = m_directory + name;
    sockaddr_un address;
    if (!FillAddress(path, &address)) {
        std::fprintf(stderr, "mixer: socket path too long: %s\n", path.c_str());
        return -1;
    }
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    unlink(path.c_str());  // a leftover of an earlier process with the same pid
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "mixer: cannot bind %s: %s\n", path.c_str(), std::strerror(errno));
        close(fd);
        return -1;
    }
    m_listenFd = fd;
    m_socketPath = path;
    return fd;
}

void ChangeBus::StopListening() {
    if (m_listenFd < 0) {
        return;
    }
    close(m_listenFd);
    unlink(m_socketPath.c_str());
    unlink((m_socketPath + ".lost").c_str());
    m_listenFd = -1;
    m_socketPath.clear();
}

void ChangeBus::Publish(DWORD controlId) {
    if (m_sendFd < 0) {
        m_sendFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_sendFd < 0) {
            return;
        }
    }
    if (!IsPrivate()) {
        return;  // nobody has ever listened, or the directory is not ours to trust
    }
    DIR* dir = opendir(m_directory.c_str());
    if (dir == nullptr) {
        return;
    }
    unsigned char message[8];
    PutLe32(message, kChangeTag);
    PutLe32(message + 4, controlId);
    while (dirent* entry = readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name.size() < 5 || name.substr(name.size() - 5) != ".sock") {
            continue;
        }
        std::string path = m_directory + "/" + entry->d_name;
        sockaddr_un address;
        if (!FillAddress(path, &address)) {
            continue;
        }
        auto send = [&] {
            return sendto(m_sendFd, message, sizeof message, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address),
                          sizeof address);
        };
        if (send() >= 0) {
            continue;
        }
        if (errno == ECONNREFUSED) {
            // Nobody is bound there any more: its process died without cleaning up.
            unlink(path.c_str());
            unlink((path + ".lost").c_str());
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // The watcher is busy and its queue is full. Mark the loss, then try once more: if
            // that fails too, the queue is still full, so the watcher has yet to drain it and
            // will find the mark afterwards; if it succeeds, the message wakes it.
            int mark = open((path + ".lost").c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (mark >= 0) {
                close(mark);
            }
            send();
        }
    }
    closedir(dir);
}

bool ChangeBus::Drain(std::vector<DWORD>& controlIds) {
    if (m_listenFd < 0) {
        return false;
    }
    unsigned char buffer[64];
    for (;;) {
        ssize_t n = recv(m_listenFd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Only now, with the queue empty, is a mark complete: a sender sets it before its
            // last try, and that try fails only while the queue is still full.
            return unlink((m_socketPath + ".lost").c_str()) == 0;
        }
        DWORD id = 0;
        if (DecodeChangeMessage(buffer, static_cast<size_t>(n), &id)) {
            controlIds.push_back(id);
        }
    }
}

}  // namespace qm::sim
