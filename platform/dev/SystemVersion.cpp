// The reported operating-system version: QM_WINVER, NT 5.1 by default.

#include "platform/dev/SystemVersion.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Version {
    const char* name;
    DWORD major;
    DWORD minor;
    DWORD build;
    DWORD platform;
};

// Reported falls back to the first entry both when the setting is absent and when it is unknown,
// so nt-5.1 has to stay at index 0.
constexpr Version kVersions[] = {
    {"nt-5.1", 5, 1, 2600, VER_PLATFORM_WIN32_NT},   {"nt-5.0", 5, 0, 2195, VER_PLATFORM_WIN32_NT},
    {"nt-4.0", 4, 0, 1381, VER_PLATFORM_WIN32_NT},   {"9x-4.0", 4, 0, 950, VER_PLATFORM_WIN32_WINDOWS},
    {"9x-4.10", 4, 10, 1998, VER_PLATFORM_WIN32_WINDOWS}, {"9x-4.90", 4, 90, 3000, VER_PLATFORM_WIN32_WINDOWS},
};

const Version& Reported() {
    // The variable is read again on every call, so changing it between calls changes the next
    // answer; the version test relies on this.
    const char* wanted = std::getenv("QM_WINVER");
    if (wanted == nullptr || *wanted == '\0')
        return kVersions[0];
    for (const auto& v : kVersions) {
        if (std::strcmp(v.name, wanted) == 0)
            return v;
    }
    // The warning is printed at most once per process. Later lookups of an unknown name still
    // return the default, but without a message.
    static bool told = false;
    if (!told) {
        told = true;
        std::fprintf(stderr, "QM_WINVER: unknown version '%s'; reporting nt-5.1\n", wanted);
    }
    return kVersions[0];
}

}  // namespace

BOOL GetVersionExA(OSVERSIONINFOA* info) {
    if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA))
        return FALSE;
    const Version& v = Reported();
    info->dwMajorVersion = v.major;
    info->dwMinorVersion = v.minor;
    info->dwBuildNumber = v.build;
    info->dwPlatformId = v.platform;
    // The service-pack text is always reported as empty.
    info->szCSDVersion[0] = '\0';
    return TRUE;
}
