/*
 * Keeps control values in a map owned by one MemoryControlStore object, so instances and processes
 * never share them; the identity names the process id and the object's address to keep their
 * notification directories apart.
 */
#include "sim/mixer/ControlStore.h"

#include <cstdio>
#include <unistd.h>

namespace qm::sim {

bool MemoryControlStore::Read(const std::string& name, std::vector<LONG>& values) {
    auto it = m_values.find(name);
    if (it == m_values.end()) {
        return false;
    }
    values = it->second;
    return true;
}

bool MemoryControlStore::Write(const std::string& name, const std::vector<LONG>& values) {
    m_values[name] = values;
    return true;
}

std::string MemoryControlStore::Identity() const {
    char text[64];
    std::snprintf(text, sizeof text, "memory:%d:%p", static_cast<int>(getpid()), static_cast<const void*>(this));
    return text;
}

}  // namespace qm::sim
