#pragma once
// The operating-system version call of the platform the program was written for. Here the
// reported version is a setting: QM_WINVER (nt-5.1, nt-5.0, nt-4.0, 9x-4.0, 9x-4.10, 9x-4.90),
// NT 5.1 by default, so that code that branches on the version can be exercised either way.

#include "platform/core/WinTypes.h"

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize = 0;
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    CHAR szCSDVersion[128] = {};
};

// Fills the version record; FALSE unless dwOSVersionInfoSize holds the record's size.
BOOL GetVersionExA(OSVERSIONINFOA* info);
