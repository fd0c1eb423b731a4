#pragma once
// Device-interface discovery and device I/O of the platform the program was written for: the
// subset of the setup and file functions that finding and talking to a card driver needs. Same
// names, arguments, structures and result conventions as the public documentation gives them.
// Behind them sit device "drivers" (DeviceDriver.h); the simulated card's driver is the default.

#include <cstddef>

#include "platform/core/WinTypes.h"
#include "platform/sys/Registry.h"

struct GUID {
    DWORD Data1 = 0;
    WORD Data2 = 0;
    WORD Data3 = 0;
    BYTE Data4[8] = {};
    friend bool operator==(const GUID&, const GUID&) = default;
};

using HANDLE = void*;
using HDEVINFO = void*;
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))

// Flags of SetupDiGetClassDevsA.
constexpr DWORD DIGCF_DEFAULT = 0x01;
constexpr DWORD DIGCF_PRESENT = 0x02;
constexpr DWORD DIGCF_ALLCLASSES = 0x04;
constexpr DWORD DIGCF_PROFILE = 0x08;
constexpr DWORD DIGCF_DEVICEINTERFACE = 0x10;

// Device registry properties.
constexpr DWORD SPDRP_DEVICEDESC = 0x00;
constexpr DWORD SPDRP_HARDWAREID = 0x01;
constexpr DWORD SPDRP_DRIVER = 0x09;

// CreateFileA.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// Device I/O control codes: device type, function, transfer method and access packed as the
// platform packs them.
constexpr DWORD FILE_DEVICE_SOUND = 0x1D;
constexpr DWORD METHOD_BUFFERED = 0;
constexpr DWORD METHOD_NEITHER = 3;
constexpr DWORD FILE_ANY_ACCESS = 0;
constexpr DWORD CTL_CODE(DWORD deviceType, DWORD function, DWORD method, DWORD access) {
    return (deviceType << 16) | (access << 14) | (function << 2) | method;
}

// Error codes that GetLastError reports after these calls, besides the common ones of
// Registry.h (ERROR_FILE_NOT_FOUND, ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER, ERROR_NO_MORE_ITEMS).
constexpr LONG ERROR_NOT_SUPPORTED = 50;
constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;
constexpr LONG ERROR_INVALID_USER_BUFFER = 0x6F8;

constexpr DWORD REG_MULTI_SZ = 7;

struct SP_DEVINFO_DATA {
    DWORD cbSize = 0;
    GUID ClassGuid;
    DWORD DevInst = 0;
    std::uintptr_t Reserved = 0;
};

struct SP_DEVICE_INTERFACE_DATA {
    DWORD cbSize = 0;
    GUID InterfaceClassGuid;
    DWORD Flags = 0;
    std::uintptr_t Reserved = 0;
};

// A variable-length record: the path runs on past the declared array. Callers set cbSize to the
// size of the fixed part as a 32-bit program sees it, which is 5 (the size word and one
// character); that is the only value accepted, as on the original platform.
struct SP_DEVICE_INTERFACE_DETAIL_DATA_A {
    DWORD cbSize = 0;
    CHAR DevicePath[1] = {};
};
constexpr DWORD kDeviceInterfaceDetailFixedSize = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) + 1;

// The thread's last error code, set by the functions of this header on failure.
DWORD GetLastError();
void SetLastError(DWORD error);

// Lists the devices of a setup class (or, with DIGCF_DEVICEINTERFACE, the devices offering
// interfaces of that interface class); INVALID_HANDLE_VALUE when the class is unknown to every
// driver.
HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, const char* enumerator, void* parent, DWORD flags);
// Frees a list made by SetupDiGetClassDevsA.
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);
// The index-th device interface of the class in the list; FALSE with ERROR_NO_MORE_ITEMS past the end.
BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA* device, const GUID* interfaceClass, DWORD index,
                                 SP_DEVICE_INTERFACE_DATA* data);
// Fills the detail (device path) of an interface. With no detail buffer, or one too small, it
// stores the size needed in *requiredSize and fails with ERROR_INSUFFICIENT_BUFFER.
BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                      SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD detailSize,
                                      DWORD* requiredSize, SP_DEVINFO_DATA* device);
// The GUIDs of the setup classes of that name ("MEDIA", ...).
BOOL SetupDiClassGuidsFromNameA(const char* className, GUID* list, DWORD listSize, DWORD* requiredSize);
// The index-th device of the list; FALSE with ERROR_NO_MORE_ITEMS past the end.
BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA* device);
// Reads a device property as text (REG_SZ for SPDRP_DRIVER, REG_MULTI_SZ for SPDRP_HARDWAREID).
BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property, DWORD* valueType,
                                       BYTE* buffer, DWORD bufferSize, DWORD* requiredSize);

// Opens a device by its interface path; INVALID_HANDLE_VALUE when no driver has it.
HANDLE CreateFileA(const char* path, DWORD access, DWORD shareMode, void* security, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
// Sends a request to the device's driver. With METHOD_NEITHER the driver works on the caller's
// buffers in place. The result says only whether the driver took the request.
BOOL DeviceIoControl(HANDLE device, DWORD code, void* inBuffer, DWORD inSize, void* outBuffer, DWORD outSize,
                     DWORD* bytesReturned, void* overlapped);
// Closes a handle made by CreateFileA.
BOOL CloseHandle(HANDLE handle);
