#pragma once
// Where the simulated mixer keeps its control values. The hardware's state lives in the
// registry store so that it survives restarts and every process sees the same values; tests of
// the layout alone may keep it in memory.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"

namespace qm::sim {

class ControlStore {
public:
    virtual ~ControlStore() = default;
    // False when the value is missing or cannot be read; values is then left unchanged.
    virtual bool Read(const std::string& name, std::vector<LONG>& values) = 0;
    // True once the write is committed (visible to every process).
    virtual bool Write(const std::string& name, const std::vector<LONG>& values) = 0;
    // A text that tells stores apart: processes sharing it share their values.
    virtual std::string Identity() const = 0;
};

class MemoryControlStore : public ControlStore {
public:
    bool Read(const std::string& name, std::vector<LONG>& values) override;
    bool Write(const std::string& name, const std::vector<LONG>& values) override;
    std::string Identity() const override;

private:
    std::map<std::string, std::vector<LONG>> m_values;
};

// Values as REG_BINARY (little-endian 32-bit items) below HKEY_LOCAL_MACHINE\keyPath.
std::unique_ptr<ControlStore> MakeRegistryControlStore(const std::string& keyPath);

}  // namespace qm::sim
