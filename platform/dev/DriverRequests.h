#pragma once
// The request records that the control panel and the card driver exchange over DeviceIoControl:
// request codes, property ids and record layouts. Every field is a 32-bit little-endian word at
// the offset given; these layouts are the whole contract between the two sides.
//
// Pointer fields. Several records carry "pointers" to variables of the caller (texts, status
// words, the level buffer). The records were laid out for 32-bit programs, and a 64-bit address
// does not fit a 32-bit field, so here such a field never holds an address: the variable it
// refers to lives in the same request buffer, behind the record's fixed fields, and the field
// holds its offset in bytes from the record's start (0 meaning "no variable"). The buffer's
// input size covers the record and everything appended to it, and the driver reads and writes
// the variables there, checking that each lies inside that size. The fixed fields, their offsets
// and sizes are unchanged. RequestBuffer builds such buffers.

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/core/WinTypes.h"
#include "platform/dev/DeviceIo.h"

namespace qm::dev {

// Request codes (device type FILE_DEVICE_SOUND, any access, METHOD_NEITHER).
constexpr DWORD IOCTL_CARD_PROPERTY = CTL_CODE(FILE_DEVICE_SOUND, 0x80B, METHOD_NEITHER, FILE_ANY_ACCESS);
constexpr DWORD IOCTL_CARD_BOARD_INFO_1 = CTL_CODE(FILE_DEVICE_SOUND, 0x809, METHOD_NEITHER, FILE_ANY_ACCESS);
constexpr DWORD IOCTL_CARD_BOARD_INFO_2 = CTL_CODE(FILE_DEVICE_SOUND, 0x80A, METHOD_NEITHER, FILE_ANY_ACCESS);
constexpr DWORD IOCTL_CARD_SYNTH_PROBE = CTL_CODE(FILE_DEVICE_SOUND, 0x824, METHOD_NEITHER, FILE_ANY_ACCESS);
constexpr DWORD IOCTL_CARD_SYNTH_READ = CTL_CODE(FILE_DEVICE_SOUND, 0x836, METHOD_NEITHER, FILE_ANY_ACCESS);
constexpr DWORD IOCTL_CARD_SYNTH_WRITE = CTL_CODE(FILE_DEVICE_SOUND, 0x837, METHOD_NEITHER, FILE_ANY_ACCESS);
constexpr DWORD IOCTL_CARD_REGISTRY_WRITE = CTL_CODE(FILE_DEVICE_SOUND, 0x891, METHOD_NEITHER, FILE_ANY_ACCESS);
static_assert(IOCTL_CARD_PROPERTY == 0x1D202F && IOCTL_CARD_BOARD_INFO_1 == 0x1D2027 &&
              IOCTL_CARD_BOARD_INFO_2 == 0x1D202B && IOCTL_CARD_SYNTH_PROBE == 0x1D2093 &&
              IOCTL_CARD_SYNTH_READ == 0x1D20DB && IOCTL_CARD_SYNTH_WRITE == 0x1D20DF &&
              IOCTL_CARD_REGISTRY_WRITE == 0x1D2247);

// The interface class under which the driver offers its device.
constexpr GUID kCardInterfaceClass = {0xC84710E0, 0xF725, 0x11D1, {0x94, 0xBA, 0x00, 0xC0, 0x4F, 0xBF, 0x8E, 0x70}};

// Status word of the requests that have one: the caller presets it, the driver clears it when
// it has carried the request out.
constexpr DWORD kStatusPending = 0x22;
constexpr DWORD kStatusDone = 0;

// Property ids of the property request.
constexpr DWORD PROP_SPDIF_CONNECT = 0x20000;
constexpr DWORD PROP_SPDIF_DISCONNECT = 0x20001;
constexpr DWORD PROP_SPDIF_SENSE_START = 0x20003;
constexpr DWORD PROP_SPDIF_SENSE_STOP = 0x20004;
constexpr DWORD PROP_SPDIF_OUT_STATUS = 0x20006;
constexpr DWORD PROP_SPDIF_IN_STATUS = 0x20007;
constexpr DWORD PROP_STEREO_EXPANSION_ON = 0x30100;
constexpr DWORD PROP_STEREO_EXPANSION_OFF = 0x30101;
constexpr DWORD PROP_EQ_RELOAD = 0x30300;
constexpr DWORD PROP_EQ_ON = 0x30301;
constexpr DWORD PROP_EQ_OFF = 0x30302;
constexpr DWORD PROP_EQ_LEVELS = 0x30304;
constexpr DWORD PROP_AEC_MODE = 0x40007;
constexpr DWORD PROP_SPEAKER_CONFIG = 0x5010E;
constexpr DWORD PROP_SOURCE_POSITION = 0x5010F;
constexpr DWORD PROP_SET_RESIDENT = 0x70001;

// Synthesizer properties of the synthesizer request.
constexpr DWORD SYNTH_PROBE = 0x120;
constexpr DWORD SYNTH_VOICES_CLASSIC = 0x101;
constexpr DWORD SYNTH_VOICES_EXTENDED = 0x122;

// Digital route endpoints.
constexpr DWORD ROUTE_DIGITAL_IN = 3;
constexpr DWORD ROUTE_MAIN_CHANNELS = 4;
constexpr DWORD ROUTE_DIGITAL_MIX = 0x1000;
constexpr DWORD ROUTE_DIGITAL_OUT = 0x1013;

// S/PDIF input status word.
constexpr DWORD SPDIF_IN_VALID = 0x1;
constexpr DWORD SPDIF_IN_COPYRIGHT = 0x10;
constexpr DWORD SPDIF_IN_PREEMPHASIS = 0x100;
constexpr int SPDIF_IN_RATE_SHIFT = 12;

// Registry write through the driver: value kinds.
constexpr DWORD REGWRITE_NUMBER = 1;
constexpr DWORD REGWRITE_TEXT = 2;

// Property request (IOCTL_CARD_PROPERTY): 24 bytes in, a 4-byte status word out.
struct PropertyRequest {
    DWORD size = 24;
    DWORD property = 0;
    DWORD arg[4] = {};
};
static_assert(sizeof(PropertyRequest) == 24 && offsetof(PropertyRequest, arg) == 8);

// Synthesizer request (probe, read and write voice limits): 20 bytes in, a status word out.
struct SynthRequest {
    DWORD size = 20;
    DWORD property = 0;
    DWORD zero = 0;
    DWORD valueA = 0;  // minimum hardware voices
    DWORD valueB = 0;  // current hardware voice limit
};
static_assert(sizeof(SynthRequest) == 20 && offsetof(SynthRequest, valueB) == 16);

// Registry write through the driver (IOCTL_CARD_REGISTRY_WRITE): 24 bytes in. keyPath, valueName
// and data are offsets of variables behind the record (see above); the key is below
// HKEY_LOCAL_MACHINE.
struct RegistryWriteRequest {
    DWORD one = 1;
    DWORD keyPath = 0;
    DWORD valueName = 0;
    DWORD kind = 0;
    DWORD data = 0;
    DWORD dataSize = 0;
};
static_assert(sizeof(RegistryWriteRequest) == 24 && offsetof(RegistryWriteRequest, dataSize) == 20);

// Board information, step 1 (IOCTL_CARD_BOARD_INFO_1): 12 bytes in, the driver answers in the
// third word.
struct BoardInfoQuery {
    DWORD first = 400;
    DWORD second = 0;
    DWORD answer = 0;
};
static_assert(sizeof(BoardInfoQuery) == 12);

// Board information, step 2 (IOCTL_CARD_BOARD_INFO_2): a 68-byte record that the driver fills.
// The caller passes 28 as the input size; the record's first word gives its real length, and
// the driver fills the record up to that length.
struct BoardInfoRecord {
    DWORD size = 68;
    DWORD key = 0;  // the answer of step 1
    DWORD reserved[5] = {};
    DWORD quadCapable = 0;
    DWORD sixChannelCapable = 0;
    DWORD more[8] = {};
};
static_assert(sizeof(BoardInfoRecord) == 68 && offsetof(BoardInfoRecord, quadCapable) == 28 &&
              offsetof(BoardInfoRecord, sixChannelCapable) == 32);
constexpr DWORD kBoardInfoInputSize = 28;

// A request record followed by the variables its pointer fields refer to.
class RequestBuffer {
public:
    template <class Record>
    explicit RequestBuffer(const Record& record) : bytes_(sizeof(Record)) {
        std::memcpy(bytes_.data(), &record, sizeof(Record));
    }
    // Appends a variable (4-byte aligned) and returns its offset from the record's start.
    DWORD Append(const void* data, DWORD size) {
        while (bytes_.size() % 4 != 0)
            bytes_.push_back(0);
        DWORD offset = static_cast<DWORD>(bytes_.size());
        bytes_.resize(bytes_.size() + size);
        if (size != 0 && data != nullptr)
            std::memcpy(bytes_.data() + offset, data, size);
        return offset;
    }
    DWORD AppendText(const char* text) { return Append(text, static_cast<DWORD>(std::strlen(text) + 1)); }
    DWORD AppendDword(DWORD value) { return Append(&value, 4); }
    // The record at the start; valid until the next Append.
    template <class Record>
    Record& As() { return *reinterpret_cast<Record*>(bytes_.data()); }
    DWORD DwordAt(DWORD offset) const {
        DWORD v = 0;
        std::memcpy(&v, bytes_.data() + offset, 4);
        return v;
    }
    void* At(DWORD offset) { return bytes_.data() + offset; }
    void* Data() { return bytes_.data(); }
    DWORD Size() const { return static_cast<DWORD>(bytes_.size()); }

private:
    std::vector<BYTE> bytes_;
};

}  // namespace qm::dev
