// Device discovery and device I/O over the installed device drivers.

#include "platform/dev/DeviceIo.h"

#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>

#include "platform/dev/DeviceDriver.h"
#include "sim/driver/SimCardDriver.h"

namespace {

// Setup classes known by name. The media class GUID is the platform's published value.
constexpr GUID kMediaClass = {0x4D36E96C, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

// Pairs an interface path with the driver that listed it; the shared pointer keeps that driver
// alive as long as the set holding the entry, even after InstallDrivers replaces the list.
struct InterfaceEntry {
    std::shared_ptr<qm::dev::DeviceDriver> driver;
    std::string path;
};

// The snapshot that SetupDiGetClassDevsA takes. Only one of the two lists is filled, chosen by
// `interfaces`, so enumerating the other kind finds nothing.
struct DeviceInfoSet {
    GUID cls;
    bool interfaces = false;
    std::vector<InterfaceEntry> paths;
    std::vector<qm::dev::DeviceNode> devices;
};

// All process-wide device state, guarded by one mutex. Sets and files draw on a single counter, so
// a set handle never matches a file handle; CloseHandle on a set therefore fails with
// ERROR_INVALID_HANDLE.
struct State {
    std::mutex mutex;
    bool defaultsInstalled = false;
    std::vector<std::shared_ptr<qm::dev::DeviceDriver>> drivers;
    std::map<std::uintptr_t, std::unique_ptr<DeviceInfoSet>> sets;
    std::map<std::uintptr_t, std::unique_ptr<qm::dev::DeviceFile>> files;
    std::uintptr_t nextHandle = 0x1000;
};

State& TheState() {
    static State state;
    return state;
}

// Kept per thread, so a failure on one thread leaves GetLastError on another untouched.
thread_local DWORD lastError = 0;

// Caller holds the mutex.
std::vector<std::shared_ptr<qm::dev::DeviceDriver>>& Drivers(State& s) {
    // The default driver is installed lazily, on first use. The flag tells "never installed" apart
    // from an empty list that InstallDrivers set on purpose.
    if (!s.defaultsInstalled) {
        s.defaultsInstalled = true;
        s.drivers = {sim::driver::SharedDriver()};
    }
    return s.drivers;
}

// Handles are multiples of 4: the first is 0x1000*4 = 0x4000, the next 0x4004. Since -1 is not a
// multiple of 4, no handle equals INVALID_HANDLE_VALUE.
HANDLE NewHandle(State& s) { return reinterpret_cast<HANDLE>(s.nextHandle++ * 4); }

// Null for any handle that is not a live set, including INVALID_HANDLE_VALUE and file handles.
DeviceInfoSet* FindSet(State& s, HDEVINFO set) {
    auto it = s.sets.find(reinterpret_cast<std::uintptr_t>(set));
    return it == s.sets.end() ? nullptr : it->second.get();
}

BOOL Fail(DWORD error) {
    lastError = error;
    return FALSE;
}

}  // namespace

namespace qm::dev {

// Setting the flag keeps Drivers() from putting the default back, even over an empty list. Open
// files own their DeviceFile, so they keep working.
void InstallDrivers(std::vector<std::shared_ptr<DeviceDriver>> drivers) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.defaultsInstalled = true;
    s.drivers = std::move(drivers);
}

// Clearing the flag makes the next Drivers() call fetch the simulated driver again.
void InstallDefaultDrivers() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.defaultsInstalled = false;
    s.drivers.clear();
}

}  // namespace qm::dev

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }

// A class that no driver knows still gets a handle, with empty lists; enumerating it fails at
// index 0 with ERROR_NO_MORE_ITEMS.
HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, const char*, void*, DWORD flags) {
    if (classGuid == nullptr) {
        lastError = ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
    }
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    auto set = std::make_unique<DeviceInfoSet>();
    set->cls = *classGuid;
    set->interfaces = (flags & DIGCF_DEVICEINTERFACE) != 0;
    for (const auto& driver : Drivers(s)) {
        if (set->interfaces) {
            for (auto& path : driver->InterfacePaths(*classGuid))
                set->paths.push_back({driver, std::move(path)});
        } else {
            for (auto& node : driver->Devices(*classGuid))
                set->devices.push_back(std::move(node));
        }
    }
    HANDLE handle = NewHandle(s);
    s.sets[reinterpret_cast<std::uintptr_t>(handle)] = std::move(set);
    return handle;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    if (s.sets.erase(reinterpret_cast<std::uintptr_t>(set)) == 0)
        return Fail(ERROR_INVALID_HANDLE);
    return TRUE;
}

BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA*, const GUID* interfaceClass, DWORD index,
                                 SP_DEVICE_INTERFACE_DATA* data) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    DeviceInfoSet* list = FindSet(s, set);
    if (list == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    if (data == nullptr || interfaceClass == nullptr || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA))
        return Fail(ERROR_INVALID_USER_BUFFER);
    // The interface class asked for must be the one the set was made for; any other class reads as
    // an empty list.
    if (!list->interfaces || !(*interfaceClass == list->cls) || index >= list->paths.size())
        return Fail(ERROR_NO_MORE_ITEMS);
    data->InterfaceClassGuid = list->cls;
    data->Flags = 1;  // active
    // Stored one-based, so a zero Reserved marks data that never came from an enumeration. The
    // detail call subtracts one to find the path.
    data->Reserved = index + 1;
    return TRUE;
}

BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                      SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD detailSize,
                                      DWORD* requiredSize, SP_DEVINFO_DATA*) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    DeviceInfoSet* list = FindSet(s, set);
    if (list == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    if (data == nullptr || data->Reserved == 0 || data->Reserved > list->paths.size())
        return Fail(ERROR_INVALID_PARAMETER);
    const std::string& path = list->paths[data->Reserved - 1].path;
    // The fixed part (4) plus the path plus its terminating zero; a 10-character path needs 15
    // bytes.
    DWORD needed = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) + path.size() + 1);
    // The size is stored before the buffer check, so a probe call with a null detail learns how
    // much to allocate.
    if (requiredSize != nullptr)
        *requiredSize = needed;
    if (detail == nullptr || detailSize < needed)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    // cbSize must be the fixed size of 5, not the size of the whole buffer.
    if (detail->cbSize != kDeviceInterfaceDetailFixedSize)
        return Fail(ERROR_INVALID_USER_BUFFER);
    std::memcpy(detail->DevicePath, path.c_str(), path.size() + 1);
    return TRUE;
}

BOOL SetupDiClassGuidsFromNameA(const char* className, GUID* list, DWORD listSize, DWORD* requiredSize) {
    if (className == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    // Only "MEDIA" is known, in any letter case. Any other name succeeds with zero GUIDs found.
    DWORD found = strcasecmp(className, "MEDIA") == 0 ? 1 : 0;
    if (requiredSize != nullptr)
        *requiredSize = found;
    // Asking for "MEDIA" with listSize 0 fails, but *requiredSize already holds 1.
    if (found > listSize || (found != 0 && list == nullptr))
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (found != 0)
        list[0] = kMediaClass;
    return TRUE;
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA* device) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    DeviceInfoSet* list = FindSet(s, set);
    if (list == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    if (device == nullptr || device->cbSize != sizeof(SP_DEVINFO_DATA))
        return Fail(ERROR_INVALID_USER_BUFFER);
    if (index >= list->devices.size())
        return Fail(ERROR_NO_MORE_ITEMS);
    device->ClassGuid = list->devices[index].setupClass;
    // Both fields are one-based indexes into the devices list, as in the interface enumeration.
    device->DevInst = index + 1;
    device->Reserved = index + 1;
    return TRUE;
}

BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property, DWORD* valueType,
                                       BYTE* buffer, DWORD bufferSize, DWORD* requiredSize) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    DeviceInfoSet* list = FindSet(s, set);
    if (list == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    if (device == nullptr || device->Reserved == 0 || device->Reserved > list->devices.size())
        return Fail(ERROR_INVALID_PARAMETER);
    const auto& node = list->devices[device->Reserved - 1];
    std::string value;
    DWORD type = REG_SZ;
    if (property == SPDRP_HARDWAREID) {
        // A list of texts, each ended by a zero, with one more zero after the last.
        value = node.hardwareId;
        // This zero, together with the terminator that `needed` adds, makes the double zero. "ABC"
        // needs 5 bytes and is written as "ABC\0\0".
        value.push_back('\0');
        type = REG_MULTI_SZ;
    } else if (property == SPDRP_DRIVER) {
        value = node.driver;
    } else {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    DWORD needed = static_cast<DWORD>(value.size() + 1);
    if (requiredSize != nullptr)
        *requiredSize = needed;
    if (buffer == nullptr || bufferSize < needed)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer, value.data(), value.size());
    buffer[value.size()] = 0;
    if (valueType != nullptr)
        *valueType = type;
    return TRUE;
}

HANDLE CreateFileA(const char* path, DWORD, DWORD, void*, DWORD disposition, DWORD, HANDLE) {
    if (path == nullptr || disposition != OPEN_EXISTING) {
        lastError = ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
    }
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    // Drivers are asked in order, and the first that opens the path owns the handle.
    for (const auto& driver : Drivers(s)) {
        if (auto file = driver->Open(path)) {
            HANDLE handle = NewHandle(s);
            s.files[reinterpret_cast<std::uintptr_t>(handle)] = std::move(file);
            return handle;
        }
    }
    lastError = ERROR_FILE_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
}

BOOL DeviceIoControl(HANDLE device, DWORD code, void* inBuffer, DWORD inSize, void* outBuffer, DWORD outSize,
                     DWORD* bytesReturned, void*) {
    qm::dev::DeviceFile* file = nullptr;
    {
        State& s = TheState();
        std::lock_guard lock(s.mutex);
        auto it = s.files.find(reinterpret_cast<std::uintptr_t>(device));
        if (it == s.files.end())
            return Fail(ERROR_INVALID_HANDLE);
        // Only the pointer is taken under the lock; the request itself runs without it.
        file = it->second.get();
    }
    // The request runs outside the lock: a driver may itself use the platform (the registry).
    DWORD returned = 0;
    BOOL ok = file->IoControl(code, inBuffer, inSize, outBuffer, outSize, &returned);
    // The returned count is written even when the driver refuses the request.
    if (bytesReturned != nullptr)
        *bytesReturned = returned;
    if (!ok)
        lastError = ERROR_NOT_SUPPORTED;
    return ok;
}

BOOL CloseHandle(HANDLE handle) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    // Only file handles are closed here; sets go to SetupDiDestroyDeviceInfoList.
    if (s.files.erase(reinterpret_cast<std::uintptr_t>(handle)) == 0)
        return Fail(ERROR_INVALID_HANDLE);
    return TRUE;
}
