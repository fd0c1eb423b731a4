#pragma once
// What a device "driver" offers the device functions of DeviceIo.h. The simulated card's driver
// is installed by default; tests may install their own in its place.

#include <memory>
#include <string>
#include <vector>

#include "platform/dev/DeviceIo.h"

namespace qm::dev {

// One device node as the setup functions see it.
struct DeviceNode {
    GUID setupClass;
    std::string hardwareId;  // SPDRP_HARDWAREID
    std::string driver;      // SPDRP_DRIVER: the device's reference below the class key
};

// An open device. Requests arrive with the caller's buffers as they are (METHOD_NEITHER).
class DeviceFile {
public:
    virtual ~DeviceFile() = default;
    // Carries out one request; FALSE when the driver does not take it at all.
    virtual BOOL IoControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) = 0;
};

class DeviceDriver {
public:
    virtual ~DeviceDriver() = default;
    // The device paths of the present interfaces of an interface class, in enumeration order.
    virtual std::vector<std::string> InterfacePaths(const GUID& interfaceClass) = 0;
    // The present devices of a setup class, in enumeration order.
    virtual std::vector<DeviceNode> Devices(const GUID& setupClass) = 0;
    // Opens one of this driver's device paths; null when it cannot be opened.
    virtual std::unique_ptr<DeviceFile> Open(const std::string& devicePath) = 0;
};

// Replaces the installed drivers (the simulated card's driver by default). Handles that are
// open stay with the driver that opened them.
void InstallDrivers(std::vector<std::shared_ptr<DeviceDriver>> drivers);
// Puts the default driver back.
void InstallDefaultDrivers();

}  // namespace qm::dev
