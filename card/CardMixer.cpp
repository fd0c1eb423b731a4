// The card object: construction, opening, the driver channel, board information, the driver
// key publication, line names and destruction.

#include "card/CardMixer.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "card/CardKeys.h"
#include "platform/dev/SystemVersion.h"
#include "platform/sys/Registry.h"
#include "res/Strings.h"
#include "settings/CRegistryKey.h"

using namespace qm::dev;

namespace {

// The driver handle is one value for the whole process, as there is one card object.
HANDLE g_cardDriver = INVALID_HANDLE_VALUE;

// Line renaming: string id and (destination, source) on six-channel boards and on the others.
struct LineName {
    UINT stringId;
    int destination;
    int source;
};

// Each row maps a string resource to a mixer line by destination and source index, and the source
// indexes differ between the two tables. For example, CD is source 6 on six-channel boards and 3
// on the others. Only the mix row uses destination 1, and only the master row uses source -1.
constexpr LineName kSixChannelNames[] = {
    {res::IDS_MASTER, 0, -1}, {res::IDS_FRONT, 0, 1}, {res::IDS_REAR, 0, 2}, {res::IDS_WAVE, 0, 0},
    {res::IDS_SYNTH, 0, 10},  {res::IDS_AUX, 0, 9},   {res::IDS_CD, 0, 6},   {res::IDS_LINE, 0, 8},
    {res::IDS_MIC, 0, 7},     {res::IDS_PHONES, 0, 5}, {res::IDS_MIX, 1, 0},
};

constexpr LineName kOtherNames[] = {
    {res::IDS_MASTER, 0, -1}, {res::IDS_FRONT, 0, 1}, {res::IDS_REAR, 0, 2}, {res::IDS_WAVE, 0, 0},
    {res::IDS_CD, 0, 3},      {res::IDS_LINE, 0, 5},  {res::IDS_AUX, 0, 6},  {res::IDS_SYNTH, 0, 7},
    {res::IDS_MIC, 0, 4},     {res::IDS_MIX, 1, 0},
};

}  // namespace

CCardMixer::CCardMixer() = default;

CCardMixer::~CCardMixer() {
    // A card that never got as far as loading its digital settings would store the
    // constructor's zeros over the user's settings (start-up destroys the card object when
    // OpenCard fails).
    if (m_spdifLoaded)
        SaveSpdifSettings();
    // The handle is process-wide, so destroying the card object closes it for everyone and resets
    // it so DriverHandle reports it closed.
    if (g_cardDriver != INVALID_HANDLE_VALUE) {
        CloseHandle(g_cardDriver);
        g_cardDriver = INVALID_HANDLE_VALUE;
    }
    FreeTables();
    // The names and lists go with the members, then the mixer device with CWssMixer.
}

HANDLE CCardMixer::DriverHandle() { return g_cardDriver; }

// Takes interface index 0 of kCardInterfaceClass and opens its device path for reading and writing
// with shared access. Every path destroys the device information list before returning, and any
// failure returns INVALID_HANDLE_VALUE.
HANDLE CCardMixer::FindCardDevice() {
    HDEVINFO set = SetupDiGetClassDevsA(&kCardInterfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE)
        return INVALID_HANDLE_VALUE;
    SP_DEVICE_INTERFACE_DATA data;
    data.cbSize = sizeof data;
    if (!SetupDiEnumDeviceInterfaces(set, nullptr, &kCardInterfaceClass, 0, &data)) {
        SetupDiDestroyDeviceInfoList(set);
        return INVALID_HANDLE_VALUE;
    }
    DWORD needed = 0;
    // Called with no buffer only to learn the required size; this call itself reports failure.
    SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &needed, nullptr);
    HANDLE device = INVALID_HANDLE_VALUE;
    if (needed >= kDeviceInterfaceDetailFixedSize) {
        // Aligned storage for the variable-length detail record.
        std::vector<DWORD> storage((needed + 3) / 4 + 1);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(storage.data());
        // cbSize must be the size of the fixed part, not of the whole buffer.
        detail->cbSize = kDeviceInterfaceDetailFixedSize;
        if (SetupDiGetDeviceInterfaceDetailA(set, &data, detail, needed, nullptr, nullptr))
            device = CreateFileA(detail->DevicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    SetupDiDestroyDeviceInfoList(set);
    return device;
}

// The order is the mixer device, then a fresh driver handle with any earlier one closed, then the
// settings loads that talk to the driver and registry. The band maximum is set to 10 before
// LoadPreset reads the stored one. Line renaming comes last and picks its table from
// m_sixChannelCapable as it stands then.
BOOL CCardMixer::OpenCard(const char* deviceName) {
    if (!OpenDevice(deviceName, 0, 0))
        return FALSE;
    if (g_cardDriver != INVALID_HANDLE_VALUE)
        CloseHandle(g_cardDriver);
    g_cardDriver = FindCardDevice();
    // Returning here comes before LoadSpdifSettings, so the destructor will not store the S/PDIF
    // fields.
    if (g_cardDriver == INVALID_HANDLE_VALUE)
        return FALSE;
    m_maxBandCount = 10;
    LoadBasicSettings();
    LoadPreset(nullptr, FALSE);
    GetEqPeakMeters();
    LoadWavetableSettings();
    LoadSpdifSettings();
    TransferAecMode(TRUE);
    SelectScheme(nullptr);
    QuerySpdifInputStatus();
    RenameMixerLines();
    return TRUE;
}

// Packs the id and four arguments into one PropertyRequest. The driver answers in the status word,
// which starts as kStatusPending, so a call that writes nothing still reads as not done. The
// DeviceIoControl result is passed out only when callResult is given.
DWORD CCardMixer::Property(DWORD id, DWORD a1, DWORD a2, DWORD a3, DWORD a4, BOOL* callResult) {
    PropertyRequest request;
    request.property = id;
    request.arg[0] = a1;
    request.arg[1] = a2;
    request.arg[2] = a3;
    request.arg[3] = a4;
    DWORD status = kStatusPending;
    DWORD returned = 0;
    BOOL result = DeviceIoControl(g_cardDriver, IOCTL_CARD_PROPERTY, &request, sizeof request, &status, sizeof status,
                                  &returned, nullptr);
    if (callResult != nullptr)
        *callResult = result;
    return status;
}

// The same exchange as Property, with a caller-built request and control code.
DWORD CCardMixer::Synth(DWORD code, SynthRequest& request) {
    DWORD status = kStatusPending;
    DWORD returned = 0;
    DeviceIoControl(g_cardDriver, code, &request, sizeof request, &status, sizeof status, &returned, nullptr);
    return status;
}

// Builds one buffer from the fixed record, then the key path text, the value name text and size
// bytes of data. Each offset is known only after its append, so all three are patched into the
// record afterwards. Returns the DeviceIoControl result, not a status word.
BOOL CCardMixer::RegistryWrite(const char* keyPath, const char* valueName, DWORD kind, const void* data, DWORD size) {
    RegistryWriteRequest record;
    record.kind = kind;
    record.dataSize = size;
    RequestBuffer buffer(record);
    DWORD keyOffset = buffer.AppendText(keyPath);
    DWORD nameOffset = buffer.AppendText(valueName);
    DWORD dataOffset = buffer.Append(data, size);
    auto& r = buffer.As<RegistryWriteRequest>();
    r.keyPath = keyOffset;
    r.valueName = nameOffset;
    r.data = dataOffset;
    DWORD output = 0;  // the driver's answer word, which nothing reads
    DWORD returned = 0;
    return DeviceIoControl(g_cardDriver, IOCTL_CARD_REGISTRY_WRITE, buffer.Data(), buffer.Size(), &output,
                           sizeof output, &returned, nullptr);
}

// A two-step query: the answer of the first request keys the second. The capability flags are
// copied only when both steps report done; otherwise both stay 0. The second request sends only
// kBoardInfoInputSize bytes of the record.
void CCardMixer::ReadBoardInformation() {
    m_quadCapable = 0;
    m_sixChannelCapable = 0;
    BoardInfoQuery query;
    DWORD status = kStatusPending;
    DWORD returned = 0;
    DeviceIoControl(g_cardDriver, IOCTL_CARD_BOARD_INFO_1, &query, sizeof query, &status, sizeof status, &returned,
                    nullptr);
    if (status != kStatusDone)
        return;
    BoardInfoRecord info;
    info.key = query.answer;
    status = kStatusPending;
    DeviceIoControl(g_cardDriver, IOCTL_CARD_BOARD_INFO_2, &info, kBoardInfoInputSize, &status, sizeof status,
                    &returned, nullptr);
    if (status != kStatusDone)
        return;
    m_quadCapable = info.quadCapable;
    m_sixChannelCapable = info.sixChannelCapable;
}

// On version 4 it searches present MEDIA-class devices for the first whose hardware id contains
// the card's interface id, and builds the path from that device's driver key. Otherwise it builds
// the path from value "0" of an enumeration key. When nothing is found, keyPath stays empty and a
// one-byte empty string is still sent.
void CCardMixer::PublishDriverKey(DWORD majorVersion) {
    char keyPath[512] = "";
    char device[128] = "";
    if (majorVersion == 4) {
        GUID media;
        DWORD count = 0;
        if (SetupDiClassGuidsFromNameA("MEDIA", &media, 1, &count) && count >= 1) {
            HDEVINFO set = SetupDiGetClassDevsA(&media, nullptr, nullptr, DIGCF_PRESENT);
            if (set != INVALID_HANDLE_VALUE) {
                SP_DEVINFO_DATA info;
                info.cbSize = sizeof info;
                for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &info); ++i) {
                    char hardwareId[256] = "";
                    // One byte short of the zeroed buffer, so the text stays terminated. strstr
                    // then searches only the first string of the hardware id list.
                    if (!SetupDiGetDeviceRegistryPropertyA(set, &info, SPDRP_HARDWAREID, nullptr,
                                                           reinterpret_cast<BYTE*>(hardwareId), sizeof hardwareId - 1,
                                                           nullptr))
                        continue;
                    if (std::strstr(hardwareId, "VIZOZEZ\\DA461Z_WDM_INTERFACE") == nullptr)
                        continue;
                    if (SetupDiGetDeviceRegistryPropertyA(set, &info, SPDRP_DRIVER, nullptr,
                                                          reinterpret_cast<BYTE*>(device), sizeof device - 1, nullptr) &&
                        device[0] != '\0')
                        std::snprintf(keyPath, sizeof keyPath, "SYSTEM\\CurrentControlSet\\Services\\Class\\%s", device);
                    // The first matching device ends the search, whether or not its driver key
                    // could be read.
                    break;
                }
                SetupDiDestroyDeviceInfoList(set);
            }
        }
    } else {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\rezado\\Enum", 0, KEY_READ, &key) ==
            ERROR_SUCCESS) {
            // One byte short, so the value's text stays terminated by the zeroed array.
            DWORD size = sizeof device - 1;
            if (RegQueryValueExA(key, "0", nullptr, nullptr, reinterpret_cast<BYTE*>(device), &size) != ERROR_SUCCESS)
                device[0] = '\0';
            RegCloseKey(key);
        }
        if (device[0] != '\0')
            std::snprintf(keyPath, sizeof keyPath,
                          "SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current\\System\\CurrentControlSet\\Enum\\%s",
                          device);
    }
    RegistryWrite(card_keys::kBasics, "DriverKey", REGWRITE_TEXT, keyPath, static_cast<DWORD>(std::strlen(keyPath) + 1));
}

// Overwrites the short names in the cached line records with localized strings, skipping rows
// whose string fails to load or whose line is not found. At most MIXER_SHORT_NAME_CHARS - 1
// characters are copied and the name is always terminated, so longer texts are cut.
void CCardMixer::RenameMixerLines() {
    const LineName* begin = m_sixChannelCapable ? std::begin(kSixChannelNames) : std::begin(kOtherNames);
    const LineName* end = m_sixChannelCapable ? std::end(kSixChannelNames) : std::end(kOtherNames);
    for (const LineName* row = begin; row != end; ++row) {
        char text[64];
        if (LoadStringA(row->stringId, text, sizeof text) == 0)
            continue;
        MixerLineRecord* line = nullptr;
        if (!GetLine(row->destination, row->source, &line) || line == nullptr)
            continue;
        std::strncpy(line->line.szShortName, text, MIXER_SHORT_NAME_CHARS - 1);
        line->line.szShortName[MIXER_SHORT_NAME_CHARS - 1] = '\0';
    }
}
