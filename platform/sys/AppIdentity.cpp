/*
 * Keeps the registry key name and profile name in one process-wide record, read and written under
 * its mutex, with callers getting copies.
 */
#include "platform/sys/AppIdentity.h"

#include <errno.h>

#include <mutex>

namespace qm::sys {

namespace {

struct Identity {
    std::mutex mutex;
    std::string registryKey;
    std::string profileName;
    bool profileSet = false;
};

Identity& Get() {
    // Created on first use and never deleted, so calls made during static destruction still find
    // it.
    static auto* identity = new Identity;
    return *identity;
}

}  // namespace

std::string AppRegistryKey() {
    auto& id = Get();
    std::lock_guard lock(id.mutex);
    return id.registryKey;
}

void SetAppRegistryKey(std::string name) {
    auto& id = Get();
    std::lock_guard lock(id.mutex);
    id.registryKey = std::move(name);
}

std::string AppProfileName() {
    auto& id = Get();
    std::lock_guard lock(id.mutex);
    // profileSet lets an explicitly set empty name win over the program-name fallback.
    if (id.profileSet)
        return id.profileName;
    const char* self = program_invocation_short_name;
    return self && *self ? self : "quelmark";
}

void SetAppProfileName(std::string name) {
    auto& id = Get();
    std::lock_guard lock(id.mutex);
    id.profileName = std::move(name);
    id.profileSet = true;
}

}  // namespace qm::sys
