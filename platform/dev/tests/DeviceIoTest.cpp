// Device discovery and device I/O over an installed driver, the request buffer layout, and the
// reported system version.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dev/DeviceDriver.h"
#include "platform/dev/DriverRequests.h"
#include "platform/dev/SystemVersion.h"

namespace {

using namespace qm::dev;

// The fake driver lists interfaces only for kCardInterfaceClass, so enumerating this class must
// find nothing.
constexpr GUID kOtherClass = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

// A driver with a given list of interface paths that echoes the request code into the status.
class FakeDriver : public DeviceDriver {
public:
    // Returned only for kCardInterfaceClass. These are also the only paths that Open accepts.
    std::vector<std::string> paths;
    // Returned unchanged for every class that Devices is asked about.
    std::vector<DeviceNode> nodes;
    // Each path that Open accepted, in the order it was opened.
    std::vector<std::string> opened;

    std::vector<std::string> InterfacePaths(const GUID& cls) override {
        return cls == kCardInterfaceClass ? paths : std::vector<std::string>{};
    }
    std::vector<DeviceNode> Devices(const GUID&) override { return nodes; }
    // Only a listed path opens. Any other path gives nullptr, and the test expects CreateFileA to
    // turn that into INVALID_HANDLE_VALUE.
    std::unique_ptr<DeviceFile> Open(const std::string& path) override {
        for (const auto& p : paths) {
            if (p == path) {
                opened.push_back(path);
                return std::make_unique<File>();
            }
        }
        return nullptr;
    }

private:
    struct File : DeviceFile {
        // Copies the 4-byte control code into out when there is room and reports 4 bytes returned.
        // It fails only for code 0, which gives the tests a request that fails on demand.
        BOOL IoControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) override {
            if (outSize >= 4) {
                std::memcpy(out, &code, 4);
                *returned = 4;
            }
            return code != 0;
        }
    };
};

class DeviceIoTest : public ::testing::Test {
protected:
    // Every test installs a fresh fake as the only driver. TearDown puts the default drivers back
    // so the next test does not see this fake.
    void SetUp() override {
        driver = std::make_shared<FakeDriver>();
        InstallDrivers({driver});
    }
    void TearDown() override { InstallDefaultDrivers(); }
    std::shared_ptr<FakeDriver> driver;
};

TEST_F(DeviceIoTest, InterfacesAreListedInOrderAndTheDetailGivesTheirPath) {
    driver->paths = {"\\\\?\\first", "\\\\?\\second"};
    HDEVINFO set = SetupDiGetClassDevsA(&kCardInterfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    SP_DEVICE_INTERFACE_DATA data;
    data.cbSize = sizeof data;
    for (DWORD i = 0; i < 2; ++i) {
        ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &kCardInterfaceClass, i, &data));
        DWORD needed = 0;
        // A call with no buffer only asks for the size: it fails with ERROR_INSUFFICIENT_BUFFER
        // and stores the required byte count in needed.
        EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &needed, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        // Using DWORD elements keeps the record aligned. Because needed counts elements here, the
        // buffer holds four times the bytes that were asked for.
        std::vector<DWORD> storage(needed);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(storage.data());
        detail->cbSize = 8;  // only the 32-bit fixed size is accepted
        EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailA(set, &data, detail, needed, nullptr, nullptr));
        detail->cbSize = 5;
        ASSERT_TRUE(SetupDiGetDeviceInterfaceDetailA(set, &data, detail, needed, nullptr, nullptr));
        EXPECT_STREQ(detail->DevicePath, driver->paths[i].c_str());
    }
    // Asking for the index after the last one fails with ERROR_NO_MORE_ITEMS.
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &kCardInterfaceClass, 2, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &kOtherClass, 0, &data));
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    // A second destroy fails, so the set handle stops being valid after the first one.
    EXPECT_FALSE(SetupDiDestroyDeviceInfoList(set));
}

TEST_F(DeviceIoTest, OpenedDevicesCarryRequestsUntilClosed) {
    driver->paths = {"dev0"};
    // Only "dev0" is listed, so opening "nosuch" must fail.
    EXPECT_EQ(CreateFileA("nosuch", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    HANDLE h = CreateFileA("dev0", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // status is primed with 0x22 so the check after closing can show that the output buffer was
    // left untouched.
    DWORD status = 0x22, returned = 0;
    EXPECT_TRUE(DeviceIoControl(h, 0x1D202F, nullptr, 0, &status, 4, &returned, nullptr));
    // The fake echoes the control code back, which shows the request reached the opened file.
    EXPECT_EQ(status, 0x1D202Fu);
    EXPECT_EQ(returned, 4u);
    // Code 0 makes the fake fail, and DeviceIoControl passes that FALSE on.
    EXPECT_FALSE(DeviceIoControl(h, 0, nullptr, 0, &status, 4, &returned, nullptr));
    EXPECT_TRUE(CloseHandle(h));
    status = 0x22;
    // Once the handle is closed, requests no longer reach the driver: the call fails and status
    // keeps 0x22.
    EXPECT_FALSE(DeviceIoControl(h, 0x1D202F, nullptr, 0, &status, 4, &returned, nullptr));
    EXPECT_EQ(status, 0x22u);
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_FALSE(DeviceIoControl(INVALID_HANDLE_VALUE, 0x1D202F, nullptr, 0, &status, 4, &returned, nullptr));
}

TEST_F(DeviceIoTest, SetupClassDevicesAndTheirProperties) {
    GUID media;
    DWORD count = 0;
    // "MEDIA" resolves to one class GUID. An unknown name still returns success but reports zero
    // GUIDs.
    ASSERT_TRUE(SetupDiClassGuidsFromNameA("MEDIA", &media, 1, &count));
    ASSERT_EQ(count, 1u);
    EXPECT_TRUE(SetupDiClassGuidsFromNameA("NoSuchClass", &media, 1, &count));
    EXPECT_EQ(count, 0u);
    // Each node holds a class, a hardware id and a driver key. The checks below read the second
    // node, at index 1.
    driver->nodes = {{media, "PCI\\X", "MEDIA\\0000"}, {media, "VENDOR\\Y", "MEDIA\\0001"}};
    HDEVINFO set = SetupDiGetClassDevsA(&media, nullptr, nullptr, DIGCF_PRESENT);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    SP_DEVINFO_DATA info;
    info.cbSize = sizeof info;
    char text[64];
    ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 1, &info));
    ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyA(set, &info, SPDRP_HARDWAREID, nullptr, reinterpret_cast<BYTE*>(text),
                                                  sizeof text, nullptr));
    EXPECT_STREQ(text, "VENDOR\\Y");
    ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyA(set, &info, SPDRP_DRIVER, nullptr, reinterpret_cast<BYTE*>(text),
                                                  sizeof text, nullptr));
    EXPECT_STREQ(text, "MEDIA\\0001");
    // "MEDIA\\0001" needs 11 bytes including its terminator, so a 4-byte buffer makes the property
    // read fail.
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(set, &info, SPDRP_DRIVER, nullptr, reinterpret_cast<BYTE*>(text),
                                                   4, nullptr));
    EXPECT_FALSE(SetupDiEnumDeviceInfo(set, 2, &info));
    SetupDiDestroyDeviceInfoList(set);
}

// The fixed fields end at offset 24. "A\\B" plus its NUL takes 4 bytes (24..27). "V" plus its NUL
// takes 2 bytes at 28 and is padded to 32. The DWORD then ends the buffer at 36.
TEST(RequestBuffer, VariablesLieBehindTheFixedFieldsAtAlignedOffsets) {
    RegistryWriteRequest record;
    RequestBuffer buffer(record);
    DWORD key = buffer.AppendText("A\\B");
    DWORD name = buffer.AppendText("V");
    DWORD data = buffer.AppendDword(0x11223344);
    EXPECT_EQ(key, 24u);
    EXPECT_EQ(name, 28u);
    EXPECT_EQ(data, 32u);
    EXPECT_EQ(buffer.Size(), 36u);
    EXPECT_STREQ(static_cast<const char*>(buffer.At(key)), "A\\B");
    EXPECT_EQ(buffer.DwordAt(data), 0x11223344u);
    EXPECT_EQ(buffer.As<RegistryWriteRequest>().one, 1u);
}

TEST(SystemVersion, ReportsTheConfiguredVersion) {
    struct Case {
        const char* setting;
        DWORD major, minor, platform;
    };
    // The last case is an unknown name, which must fall back to NT 5.1.
    const Case cases[] = {
        {nullptr, 5, 1, VER_PLATFORM_WIN32_NT},         {"nt-5.0", 5, 0, VER_PLATFORM_WIN32_NT},
        {"nt-4.0", 4, 0, VER_PLATFORM_WIN32_NT},        {"9x-4.0", 4, 0, VER_PLATFORM_WIN32_WINDOWS},
        {"9x-4.10", 4, 10, VER_PLATFORM_WIN32_WINDOWS}, {"9x-4.90", 4, 90, VER_PLATFORM_WIN32_WINDOWS},
        {"os2-3", 5, 1, VER_PLATFORM_WIN32_NT},
    };
    // Stderr is captured so that the single warning for the unknown setting can be checked after
    // the loop.
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        if (c.setting)
            setenv("QM_WINVER", c.setting, 1);
        else
            unsetenv("QM_WINVER");
        OSVERSIONINFOA info;
        info.dwOSVersionInfoSize = sizeof info;
        ASSERT_TRUE(GetVersionExA(&info));
        EXPECT_EQ(info.dwMajorVersion, c.major) << (c.setting ? c.setting : "default");
        EXPECT_EQ(info.dwMinorVersion, c.minor) << (c.setting ? c.setting : "default");
        EXPECT_EQ(info.dwPlatformId, c.platform) << (c.setting ? c.setting : "default");
    }
    // The warning quotes the rejected value.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("os2-3"), std::string::npos);
    // The variable is cleared so later tests see the default version.
    unsetenv("QM_WINVER");
    OSVERSIONINFOA wrong;
    // Any size other than sizeof(OSVERSIONINFOA) is refused with FALSE.
    wrong.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(GetVersionExA(&wrong));
}

}  // namespace
