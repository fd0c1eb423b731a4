// Control values in the registry store, one REG_BINARY value per control.

#include <string>
#include <unistd.h>

#include "platform/sys/Registry.h"
#include "platform/sys/RegistryStore.h"
#include "sim/mixer/ControlStore.h"

namespace qm::sim {

namespace {

// The store file every process of this user and environment shares, as an absolute path: the
// identity must come out the same in processes that run in different directories.
std::string StorePath() {
    // A relative default path gets the working directory in front; if getcwd fails, the relative
    // path is returned unchanged.
    std::string path = qm::sys::RegistryStore::DefaultPath();
    if (!path.empty() && path[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) != nullptr) {
            path = std::string(cwd) + "/" + path;
        }
    }
    return path;
}

// Holds one key handle, opened lazily and kept across calls; m_created tells whether that handle
// came from RegCreateKeyExA, which Write needs, or only from RegOpenKeyExA, which Read uses.
class RegistryControlStore : public ControlStore {
public:
    explicit RegistryControlStore(std::string keyPath) : m_keyPath(std::move(keyPath)) {}
    ~RegistryControlStore() override {
        if (m_key != nullptr) {
            RegCloseKey(m_key);
        }
    }

    bool Read(const std::string& name, std::vector<LONG>& values) override {
        // Two attempts: a failure other than a missing or oversized value drops the cached handle
        // and opens the key once more.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!OpenKey()) {
                return false;
            }
            // 256 bytes hold at most 64 items; a larger value gives ERROR_MORE_DATA and reads as
            // missing.
            BYTE data[256];
            DWORD size = sizeof data;
            DWORD type = REG_NONE;
            LSTATUS rc = RegQueryValueExA(m_key, name.c_str(), nullptr, &type, data, &size);
            if (rc == ERROR_SUCCESS) {
                // A value of another type, or one with a partial item, is refused, and values
                // stays unchanged.
                if (type != REG_BINARY || size % 4 != 0) {
                    return false;
                }
                values.resize(size / 4);
                for (DWORD i = 0; i < size / 4; ++i) {
                    const BYTE* p = data + 4 * i;
                    // Little-endian reassembly: bytes FE FF FF FF give 0xFFFFFFFE, which the LONG
                    // cast turns into -2.
                    values[i] = static_cast<LONG>(static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
                                                  (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24));
                }
                return true;
            }
            if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_MORE_DATA) {
                return false;  // never stored, or not one of ours
            }
            Forget();  // the key may have been deleted by someone else: open it again once
        }
        return false;
    }

    bool Write(const std::string& name, const std::vector<LONG>& values) override {
        std::vector<BYTE> data;
        data.reserve(values.size() * 4);
        for (LONG v : values) {
            // Going through DWORD makes the shifts work on the unsigned bit pattern, so -2 is
            // stored as FE FF FF FF.
            DWORD u = static_cast<DWORD>(v);
            data.push_back(static_cast<BYTE>(u));
            data.push_back(static_cast<BYTE>(u >> 8));
            data.push_back(static_cast<BYTE>(u >> 16));
            data.push_back(static_cast<BYTE>(u >> 24));
        }
        // Same retry as in Read: a failed set drops the handle, so the second attempt goes through
        // RegCreateKeyExA again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!CreateKey()) {
                return false;
            }
            if (RegSetValueExA(m_key, name.c_str(), 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size())) ==
                ERROR_SUCCESS) {
                return true;
            }
            Forget();
        }
        return false;
    }

    std::string Identity() const override { return "registry:" + StorePath(); }

private:
    // Opens without creating, so a key that does not exist yet makes Read fail instead of
    // appearing empty; success is judged by whether m_key was set.
    bool OpenKey() {
        if (m_key == nullptr) {
            RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_keyPath.c_str(), 0, KEY_READ | KEY_WRITE, &m_key);
        }
        return m_key != nullptr;
    }

    bool CreateKey() {
        // A handle that came from OpenKey is dropped and replaced through RegCreateKeyExA, which
        // also makes the key when it is missing; a handle that was already created is reused.
        if (m_key == nullptr || !m_created) {
            Forget();
            DWORD disposition = 0;
            if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, m_keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_READ | KEY_WRITE, nullptr, &m_key, &disposition) != ERROR_SUCCESS) {
                // Resets the handle on failure, so the checks below and a later OpenKey see no
                // key.
                m_key = nullptr;
            }
            m_created = m_key != nullptr;
        }
        return m_key != nullptr;
    }

    void Forget() {
        if (m_key != nullptr) {
            RegCloseKey(m_key);
        }
        m_key = nullptr;
        m_created = false;
    }

    std::string m_keyPath;
    HKEY m_key = nullptr;
    bool m_created = false;
};

}  // namespace

std::unique_ptr<ControlStore> MakeRegistryControlStore(const std::string& keyPath) {
    return std::make_unique<RegistryControlStore>(keyPath);
}

}  // namespace qm::sim
