// The simulated card driver: discovery, opening, and the request records.

#include "sim/driver/SimCardDriver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "sim/driver/SimStore.h"

namespace sim::driver {

namespace {

using namespace qm::dev;

// Devices returns nodes only when it is asked for this setup class.
constexpr GUID kMediaClass = {0x4D36E96C, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

// The answer of the first board-information step, which the second step must carry back.
constexpr DWORD kBoardInfoKey = 0x461A0400;

// Classic synthesizer voice limits when nothing was written yet.
constexpr DWORD kHwVoicesMinimum = 16;
// This is the fallback for "HwVoicesLimit" in Synth reads, paired with kHwVoicesMinimum for
// "HwVoicesMinimum".
constexpr DWORD kHwVoicesDefault = 32;

// The "Positions" binary holds 2 * 19 = 38 bytes. The first 19 hold one byte per source,
// defaulting to 0x40. The next 19 hold a second byte per source, defaulting to 0.
constexpr DWORD kSources = 19;

// EqualizerReload reads the band count and the current gain table below this key.
std::string EqualizerKey() { return std::string(kServiceKey) + "\\Algorithms\\Equalization\\48000"; }

const char* BandFolder(DWORD bands) {
    // A band count of 5 or 10 gets its own folder. Every other count gets "2-Bands", matching the
    // fallback in EqualizerReload.
    return bands == 5 ? "5-Bands" : bands == 10 ? "10-Bands" : "2-Bands";
}

// Reads a 32-bit word of the caller's record.
DWORD Word(const BYTE* record, DWORD offset) {
    DWORD v;
    // memcpy reads the word without any alignment demand. Word does no bounds check, so callers
    // must first test the input size, as Request does with inSize >= 8 before reading offset 4.
    std::memcpy(&v, record + offset, 4);
    return v;
}

void PutWord(BYTE* record, DWORD offset, DWORD value) { std::memcpy(record + offset, &value, 4); }

// A variable behind the record, referred to by a pointer field: it must lie wholly behind the
// fixed fields and inside the input size.
BYTE* Variable(BYTE* in, DWORD inSize, DWORD fixedSize, DWORD offset, DWORD size) {
    // The check is written as size > inSize - offset so that offset + size cannot wrap. For
    // example, with inSize 40, fixed 24 and offset 36, size 4 passes and size 8 is refused. An
    // offset equal to inSize passes only with size 0.
    if (offset < fixedSize || offset > inSize || size > inSize - offset)
        return nullptr;
    return in + offset;
}

// A zero-terminated text behind the record.
const char* Text(BYTE* in, DWORD inSize, DWORD fixedSize, DWORD offset) {
    if (offset < fixedSize || offset >= inSize)
        return nullptr;
    // A zero byte must lie between offset and inSize, so the text never runs past the caller's
    // buffer.
    if (std::memchr(in + offset, 0, inSize - offset) == nullptr)
        return nullptr;
    return reinterpret_cast<const char*>(in + offset);
}

// This forwards every IoControl to the driver. It holds only a reference, so the driver must
// outlive every file it opened.
class SimDeviceFile : public DeviceFile {
public:
    explicit SimDeviceFile(SimCardDriver& driver) : driver_(driver) {}
    BOOL IoControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) override {
        return driver_.Request(code, in, inSize, out, outSize, returned);
    }

private:
    SimCardDriver& driver_;
};

// This is the default clock for BandLevels, in seconds; SetClock also falls back to it.
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// QM_BOARD picks the board. An unset or unknown value gives Board::Six, and "noinfo" makes
// BoardInfo1 refuse.
Board BoardFromEnvironment() {
    const char* board = std::getenv("QM_BOARD");
    if (board == nullptr)
        return Board::Six;
    std::string b = board;
    if (b == "quad")
        return Board::Quad;
    if (b == "stereo")
        return Board::Stereo;
    if (b == "noinfo")
        return Board::NoInfo;
    return Board::Six;
}

SimCardDriver::SimCardDriver() : board_(BoardFromEnvironment()), clock_(SteadySeconds) {
    if (const char* text = std::getenv("QM_SIM_FAULTS")) {
        std::string error;
        // A parse error is only printed; construction goes on with whatever faults_ holds after
        // ParseFaults.
        if (!ParseFaults(text, faults_, error))
            std::fprintf(stderr, "QM_SIM_FAULTS: %s\n", error.c_str());
    }
}

std::shared_ptr<SimCardDriver> SharedDriver() {
    // This is one instance for the process, built on its first call, which is when QM_BOARD and
    // QM_SIM_FAULTS are read.
    static std::shared_ptr<SimCardDriver> driver = std::make_shared<SimCardDriver>();
    return driver;
}

std::string SimCardDriver::InterfacePath(int index) {
    std::string path = "\\\\?\\pci#ven_1d46&dev_461a&subsys_461a1d46&rev_01#4&2a7e3c1&0&0840#"
                       "{c84710e0-f725-11d1-94ba-00c04fbf8e70}\\";
    // Index 0 gets the "global" suffix, and index n gets "wave<n>".
    return path + (index == 0 ? "global" : "wave" + std::to_string(index));
}

std::vector<std::string> SimCardDriver::InterfacePaths(const GUID& interfaceClass) {
    // InstallDefaults runs before the lock is taken.
    InstallDefaults();
    std::lock_guard lock(mutex_);
    std::vector<std::string> paths;
    // Only kCardInterfaceClass lists paths, and the noInterface fault empties the list.
    if (!(interfaceClass == kCardInterfaceClass) || faults_.noInterface)
        return paths;
    for (int i = 0; i < interfaceCount_; ++i)
        paths.push_back(InterfacePath(i));
    return paths;
}

std::vector<DeviceNode> SimCardDriver::Devices(const GUID& setupClass) {
    // Devices ignores the faults and the interface count.
    if (!(setupClass == kMediaClass))
        return {};
    // The card's PCI function and, behind it, the driver's WDM interface device, as the setup
    // functions of the older systems list them.
    return {
        {kMediaClass, "PCI\\VEN_1D46&DEV_461A&SUBSYS_461A1D46&REV_01", "MEDIA\\0000"},
        {kMediaClass, "VIZOZEZ\\DA461Z_WDM_INTERFACE", "MEDIA\\0001"},
    };
}

// Only a path equal to one of the first interfaceCount_ interface paths opens. The opened path is
// recorded in the state store.
std::unique_ptr<DeviceFile> SimCardDriver::Open(const std::string& devicePath) {
    InstallDefaults();
    std::lock_guard lock(mutex_);
    if (faults_.noOpen)
        return nullptr;
    for (int i = 0; i < interfaceCount_; ++i) {
        if (devicePath == InterfacePath(i)) {
            StoreWriteText(kStateKey, "OpenedPath", devicePath);
            return std::make_unique<SimDeviceFile>(*this);
        }
    }
    return nullptr;
}

void SimCardDriver::SetBoard(Board board) {
    std::lock_guard lock(mutex_);
    board_ = board;
}

Board SimCardDriver::GetBoard() const {
    std::lock_guard lock(mutex_);
    return board_;
}

void SimCardDriver::SetFaults(const Faults& faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
}

Faults SimCardDriver::GetFaults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

void SimCardDriver::SetInterfaceCount(int count) {
    std::lock_guard lock(mutex_);
    interfaceCount_ = count;
}

void SimCardDriver::SetClock(std::function<double()> clock) {
    std::lock_guard lock(mutex_);
    // An empty function puts SteadySeconds back.
    clock_ = clock ? std::move(clock) : std::function<double()>(SteadySeconds);
}

// The rate and bits written here are read by PROP_SPDIF_IN_STATUS, which reports them only while a
// route or sensing is on.
void SimCardDriver::SetInputSignal(DWORD rate, bool copyright, bool preemphasis) {
    StoreWriteDword(kStateKey, "SPDIFInRate", rate);
    StoreWriteDword(kStateKey, "SPDIFInBits",
                    (copyright ? SPDIF_IN_COPYRIGHT : 0) | (preemphasis ? SPDIF_IN_PREEMPHASIS : 0));
}

std::vector<LoggedRequest> SimCardDriver::Log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

void SimCardDriver::ClearLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

DWORD SimCardDriver::StateValue(const char* name, DWORD fallback) const { return StoreDword(kStateKey, name, fallback); }

std::vector<signed char> SimCardDriver::LoadedGains() const {
    std::vector<BYTE> raw = StoreBinary(kStateKey, "Gains");
    return std::vector<signed char>(raw.begin(), raw.end());
}

std::pair<BYTE, BYTE> SimCardDriver::SourcePosition(DWORD source) const {
    std::vector<BYTE> table = StoreBinary(kStateKey, "Positions");
    if (table.size() != 2 * kSources || source >= kSources)
        return {0x40, 0};
    return {table[source], table[kSources + source]};
}

void SimCardDriver::Record(const LoggedRequest& request) {
    std::lock_guard lock(mutex_);
    log_.push_back(request);
}

bool SimCardDriver::Refused(DWORD code, DWORD property) const {
    std::lock_guard lock(mutex_);
    // A property of 0 means the request carries none, so only the code is checked.
    return faults_.codes.count(code) != 0 || (property != 0 && faults_.properties.count(property) != 0);
}

BOOL SimCardDriver::Request(DWORD code, void* inBuffer, DWORD inSize, void* out, DWORD outSize, DWORD* returned) {
    auto* in = static_cast<BYTE*>(inBuffer);
    *returned = 0;
    LoggedRequest entry;
    entry.code = code;
    // These four codes carry a property id in their second word, which is logged.
    if (in != nullptr && inSize >= 8 && (code == IOCTL_CARD_PROPERTY || code == IOCTL_CARD_SYNTH_PROBE ||
                                         code == IOCTL_CARD_SYNTH_READ || code == IOCTL_CARD_SYNTH_WRITE))
        entry.property = Word(in, 4);
    if (in != nullptr && code == IOCTL_CARD_PROPERTY && inSize >= sizeof(PropertyRequest))
        for (int i = 0; i < 4; ++i)
            entry.args[i] = Word(in, 8 + 4 * i);
    // A null input or a refused request is logged with done false. It returns TRUE for the codes
    // the driver knows, so the call itself succeeds while the caller's status word keeps its
    // preset value.
    if (in == nullptr || Refused(code, entry.property)) {
        Record(entry);
        return code == IOCTL_CARD_PROPERTY || code == IOCTL_CARD_BOARD_INFO_1 || code == IOCTL_CARD_BOARD_INFO_2 ||
               code == IOCTL_CARD_SYNTH_PROBE || code == IOCTL_CARD_SYNTH_READ || code == IOCTL_CARD_SYNTH_WRITE ||
               code == IOCTL_CARD_REGISTRY_WRITE;
    }
    bool known = true;
    bool done = false;
    switch (code) {
    case IOCTL_CARD_PROPERTY:
        done = Property(in, inSize) == kStatusDone;
        break;
    case IOCTL_CARD_SYNTH_PROBE:
    case IOCTL_CARD_SYNTH_READ:
    case IOCTL_CARD_SYNTH_WRITE:
        done = Synth(code, in, inSize);
        break;
    case IOCTL_CARD_REGISTRY_WRITE:
        done = RegistryWrite(in, inSize);
        break;
    case IOCTL_CARD_BOARD_INFO_1:
        done = BoardInfo1(in, inSize);
        break;
    case IOCTL_CARD_BOARD_INFO_2:
        done = BoardInfo2(in, inSize);
        break;
    default:
        known = false;
        break;
    }
    entry.done = done;
    Record(entry);
    // A request that was carried out clears the caller's status word; a refused one leaves it
    // as the caller preset it.
    if (done && out != nullptr && outSize >= 4) {
        PutWord(static_cast<BYTE*>(out), 0, kStatusDone);
        *returned = 4;
    }
    // The return value says only whether the code is known. Whether the request was carried out
    // shows in the status word alone.
    return known ? TRUE : FALSE;
}

DWORD SimCardDriver::Property(BYTE* in, DWORD inSize) {
    constexpr DWORD kRefused = 1;
    constexpr DWORD fixed = sizeof(PropertyRequest);
    // The record's first word must state the fixed record size.
    if (inSize < fixed || Word(in, 0) != fixed)
        return kRefused;
    const DWORD id = Word(in, 4);
    const DWORD a1 = Word(in, 8), a2 = Word(in, 12), a3 = Word(in, 16), a4 = Word(in, 20);
    const std::string state = kStateKey;

    switch (id) {
    case PROP_SPDIF_CONNECT: {
        DWORD* second = nullptr;
        // A nonzero a4 is the offset of an optional second status word. It gets 1 when the
        // route-source fault refuses, and 0 on success.
        if (a4 != 0) {
            second = reinterpret_cast<DWORD*>(Variable(in, inSize, fixed, a4, 4));
            if (second == nullptr)
                return kRefused;
        }
        {
            std::lock_guard lock(mutex_);
            if (faults_.routeSources.count(a1) != 0) {
                if (second != nullptr)
                    PutWord(reinterpret_cast<BYTE*>(second), 0, 1);
                return kRefused;
            }
        }
        if (a1 == ROUTE_DIGITAL_IN && a2 == ROUTE_DIGITAL_MIX) {
            StoreWriteDword(state, "InputRoute", 1);
        } else if (a2 == ROUTE_DIGITAL_OUT &&
                   (a1 == ROUTE_DIGITAL_MIX || a1 == ROUTE_DIGITAL_IN || a1 == ROUTE_MAIN_CHANNELS)) {
            // The output route records which source feeds the digital output.
            StoreWriteDword(state, "OutputRoute", a1);
        } else {
            return kRefused;
        }
        if (second != nullptr)
            PutWord(reinterpret_cast<BYTE*>(second), 0, 0);
        return kStatusDone;
    }
    case PROP_SPDIF_DISCONNECT:
        // Taking down a route that is not up is not an error: the panel takes the route of its
        // last known mode down before it sets up the next.
        if (a1 == ROUTE_DIGITAL_IN && a2 == ROUTE_DIGITAL_MIX)
            StoreWriteDword(state, "InputRoute", 0);
        else if (a2 == ROUTE_DIGITAL_OUT && (a1 == ROUTE_DIGITAL_MIX || a1 == ROUTE_DIGITAL_IN || a1 == ROUTE_MAIN_CHANNELS))
            StoreWriteDword(state, "OutputRoute", 0);
        else
            return kRefused;
        return kStatusDone;
    case PROP_SPDIF_SENSE_START:
        if (a1 != ROUTE_DIGITAL_IN || a2 != ROUTE_DIGITAL_MIX)
            return kRefused;
        StoreWriteDword(state, "Sensing", 1);
        StoreWriteDword(state, "SensingInterval", a3);
        return kStatusDone;
    case PROP_SPDIF_SENSE_STOP:
        if (a1 != ROUTE_DIGITAL_IN || a2 != ROUTE_DIGITAL_MIX)
            return kRefused;
        StoreWriteDword(state, "Sensing", 0);
        return kStatusDone;
    case PROP_SPDIF_OUT_STATUS:
        // Each bit arrives as 1 (clear) or 2 (set).
        if (a1 < 1 || a1 > 2 || a2 < 1 || a2 > 2)
            return kRefused;
        // The stored flags become 0 or 1.
        StoreWriteDword(state, "OutCopyPermission", a1 - 1);
        StoreWriteDword(state, "OutPreemphasis", a2 - 1);
        return kStatusDone;
    case PROP_SPDIF_IN_STATUS: {
        if (a1 != ROUTE_DIGITAL_IN || a2 != ROUTE_DIGITAL_MIX)
            return kRefused;
        BYTE* status = Variable(in, inSize, fixed, a3, 4);
        BYTE* status2 = Variable(in, inSize, fixed, a4, 4);
        if (status == nullptr || status2 == nullptr)
            return kRefused;
        DWORD word = 0, word2 = 0;
        DWORD rate = StoreDword(state, "SPDIFInRate", 0);
        // When nothing listens or no rate was set, both words are written as 0 and the request
        // still succeeds.
        bool listening = StoreDword(state, "InputRoute", 0) != 0 || StoreDword(state, "Sensing", 0) != 0;
        if (listening && rate != 0) {
            DWORD bits = StoreDword(state, "SPDIFInBits", 0) & (SPDIF_IN_COPYRIGHT | SPDIF_IN_PREEMPHASIS);
            word = SPDIF_IN_VALID | bits | (rate << SPDIF_IN_RATE_SHIFT);
            // The second word carries the consumer channel-status byte as received: bit 2 set
            // when copying is permitted, bit 3 for pre-emphasis.
            word2 = ((bits & SPDIF_IN_COPYRIGHT) ? 0 : 0x4) | ((bits & SPDIF_IN_PREEMPHASIS) ? 0x8 : 0);
        }
        PutWord(status, 0, word);
        PutWord(status2, 0, word2);
        return kStatusDone;
    }
    case PROP_STEREO_EXPANSION_ON:
    case PROP_STEREO_EXPANSION_OFF:
        StoreWriteDword(state, "StereoExpansion", id == PROP_STEREO_EXPANSION_ON ? 1 : 0);
        return kStatusDone;
    case PROP_EQ_RELOAD:
        // EqualizerReload returns 1 on failure, which becomes a refusal.
        return EqualizerReload() ? kRefused : kStatusDone;
    case PROP_EQ_ON:
    case PROP_EQ_OFF:
        StoreWriteDword(state, "EqualizerOn", id == PROP_EQ_ON ? 1 : 0);
        return kStatusDone;
    case PROP_EQ_LEVELS: {
        // a1 is the offset and a2 the byte size of the level buffer. A size of 40 gives 10 levels,
        // and a size of 0 copies nothing.
        BYTE* buffer = Variable(in, inSize, fixed, a1, a2);
        if (buffer == nullptr || a2 % 4 != 0)
            return kRefused;
        std::vector<DWORD> levels(a2 / 4);
        BandLevels(levels.data(), static_cast<DWORD>(levels.size()));
        if (!levels.empty())
            std::memcpy(buffer, levels.data(), a2);
        return kStatusDone;
    }
    case PROP_AEC_MODE:
        if (a1 > 2)
            return kRefused;
        StoreWriteDword(state, "AecMode", a1);
        return kStatusDone;
    case PROP_SPEAKER_CONFIG:
        if (a1 > 0xFF)
            return kRefused;
        StoreWriteDword(state, "SpeakerConfiguration", a1);
        return kStatusDone;
    case PROP_SOURCE_POSITION: {
        if (a1 >= kSources || a2 > 0xFF || a3 > 0xFF)
            return kRefused;
        std::vector<BYTE> table = StoreBinary(state, "Positions");
        // A table that is missing or of the wrong size is rebuilt with the defaults before one
        // source is changed.
        if (table.size() != 2 * kSources) {
            table.assign(2 * kSources, 0);
            std::memset(table.data(), 0x40, kSources);
        }
        table[a1] = static_cast<BYTE>(a2);
        table[kSources + a1] = static_cast<BYTE>(a3);
        StoreWriteBinary(state, "Positions", table.data(), static_cast<DWORD>(table.size()));
        return kStatusDone;
    }
    case PROP_SET_RESIDENT: {
        if (a1 > 1)
            return kRefused;
        StoreWriteDword(state, "SetResident", a1);
        // Making the set resident loads the sample set that the wavetable keys choose.
        if (a1 == 1) {
            std::string wave = std::string(kServiceKey) + "\\Algorithms\\WaveTable";
            DWORD overrideDefault = StoreDword(wave, "OverrideDefaultSet", 0);
            std::string file = StoreText(wave, "OverrideSetFilename");
            // The override file is used only when the flag is nonzero and the name is not empty;
            // otherwise "default" is recorded.
            StoreWriteText(state, "LoadedSampleSet", overrideDefault != 0 && !file.empty() ? file : "default");
        }
        return kStatusDone;
    }
    default:
        return kRefused;
    }
}

DWORD SimCardDriver::EqualizerReload() {
    std::string key = EqualizerKey();
    // The band count defaults to 10; any count other than 5 or 10 becomes 2.
    DWORD bands = StoreDword(key, "CurrentNoOfBands", 10);
    if (bands != 5 && bands != 10)
        bands = 2;
    std::string current = key + "\\" + BandFolder(bands) + "\\CurrentSet";
    std::vector<BYTE> gains = StoreBinary(current, "GainTable");
    // Returns 1 when the stored table is shorter than the band count. Otherwise its first `bands`
    // bytes become the loaded "Gains".
    if (gains.size() < bands)
        return 1;
    gains.resize(bands);
    StoreWriteBinary(kStateKey, "Gains", gains.data(), bands);
    return 0;
}

// The programme signal: a few slow envelopes per band, a beat in the low bands and a spectrum
// that falls toward the high bands, each band scaled by its gain. Full scale is 32767.
void SimCardDriver::BandLevels(DWORD* levels, DWORD count) {
    double t;
    {
        std::lock_guard lock(mutex_);
        // The clock is read under the lock because SetClock may replace it from another thread.
        t = clock_();
    }
    std::vector<signed char> gains = LoadedGains();
    bool on = StoreDword(kStateKey, "EqualizerOn", 0) != 0;
    const double pi = 3.14159265358979323846;
    // The loaded gains set the band count, or the requested count when none are loaded. Requested
    // bands beyond that get 0.
    DWORD bands = gains.empty() ? count : static_cast<DWORD>(gains.size());
    for (DWORD b = 0; b < count; ++b) {
        if (b >= bands) {
            levels[b] = 0;
            continue;
        }
        // x runs from 0 at the first band to 1 at the last. The beat at 1043 is added for x below
        // 0.34, and 1045 scales the top band to 55%.
        double x = bands > 1 ? static_cast<double>(b) / (bands - 1) : 0.0;
        double envelope = 0.45 + 0.25 * std::sin(2 * pi * (0.9 + 0.37 * b) * t + b) +
                          0.15 * std::sin(2 * pi * 2.3 * t + 1.7 * b);
        if (x < 0.34)
            envelope += 0.3 * std::pow(std::max(0.0, std::sin(2 * pi * 2.0 * t)), 8.0);
        envelope = std::clamp(envelope, 0.0, 1.0) * (1.0 - 0.45 * x);
        // The gains, in signed decibels, count only while the equalizer is on.
        double gainDb = on && b < gains.size() ? gains[b] : 0;
        // For example, envelope 0.5 with +6 dB gives 14000 * 0.5 * 1.995, about 13967. Anything
        // above 32767 is clamped.
        double level = 14000.0 * envelope * std::pow(10.0, gainDb / 20.0);
        levels[b] = static_cast<DWORD>(std::clamp(level, 0.0, 32767.0));
    }
}

bool SimCardDriver::Synth(DWORD code, BYTE* in, DWORD inSize) {
    // The first word must equal the request size.
    if (inSize < sizeof(SynthRequest) || Word(in, 0) != sizeof(SynthRequest))
        return false;
    DWORD property = Word(in, 4);
    std::string state = kStateKey;
    switch (code) {
    case IOCTL_CARD_SYNTH_PROBE:
        return property == SYNTH_PROBE;
    case IOCTL_CARD_SYNTH_READ:
        if (property != SYNTH_VOICES_CLASSIC && property != SYNTH_VOICES_EXTENDED)
            return false;
        // Reads answer in the caller's input record, at offsets 12 and 16.
        PutWord(in, 12, StoreDword(state, "HwVoicesMinimum", kHwVoicesMinimum));
        PutWord(in, 16, StoreDword(state, "HwVoicesLimit", kHwVoicesDefault));
        return true;
    case IOCTL_CARD_SYNTH_WRITE:
        if (property != SYNTH_VOICES_CLASSIC && property != SYNTH_VOICES_EXTENDED)
            return false;
        StoreWriteDword(state, "HwVoicesMinimum", Word(in, 12));
        StoreWriteDword(state, "HwVoicesLimit", Word(in, 16));
        // The write also records which of the two voice properties it came through.
        StoreWriteDword(state, "HwVoicesInterface", property);
        return true;
    default:
        return false;
    }
}

bool SimCardDriver::RegistryWrite(BYTE* in, DWORD inSize) {
    constexpr DWORD fixed = sizeof(RegistryWriteRequest);
    // The first word must be 1. Offsets 4 and 8 locate the key and name texts, 12 holds the kind,
    // and 16 and 20 give the data offset and size.
    if (inSize < fixed || Word(in, 0) != 1)
        return false;
    const char* key = Text(in, inSize, fixed, Word(in, 4));
    const char* name = Text(in, inSize, fixed, Word(in, 8));
    DWORD kind = Word(in, 12);
    DWORD size = Word(in, 20);
    BYTE* data = Variable(in, inSize, fixed, Word(in, 16), size);
    if (key == nullptr || name == nullptr || data == nullptr)
        return false;
    if (kind == REGWRITE_NUMBER && size == 4)
        return StoreWrite(key, name, REG_DWORD, data, 4);
    // Text data must end with its own zero byte; numbers must be exactly 4 bytes.
    if (kind == REGWRITE_TEXT && size >= 1 && data[size - 1] == 0)
        return StoreWrite(key, name, REG_SZ, data, size);
    return false;
}

bool SimCardDriver::BoardInfo1(BYTE* in, DWORD inSize) {
    {
        std::lock_guard lock(mutex_);
        // Board::NoInfo refuses the first step like the boardInfo1 fault does.
        if (faults_.boardInfo1 || board_ == Board::NoInfo)
            return false;
    }
    if (inSize < sizeof(BoardInfoQuery) || Word(in, 0) != 400)
        return false;
    // The key is written back into the input at offset 8 for the caller to pass to the second
    // step.
    PutWord(in, 8, kBoardInfoKey);
    return true;
}

bool SimCardDriver::BoardInfo2(BYTE* in, DWORD inSize) {
    Board board;
    {
        std::lock_guard lock(mutex_);
        if (faults_.boardInfo2)
            return false;
        board = board_;
    }
    // The record's first word gives its length, which may run past the input size passed.
    if (inSize < kBoardInfoInputSize || Word(in, 0) != sizeof(BoardInfoRecord) || Word(in, 4) != kBoardInfoKey)
        return false;
    BoardInfoRecord info;
    info.key = kBoardInfoKey;
    info.reserved[0] = 0x1D46;  // vendor
    info.reserved[1] = 0x461A;  // device
    info.reserved[2] = 0x01;    // revision
    // Six gives 6 outputs, Quad 4, and the other boards 2.
    info.reserved[3] = board == Board::Six ? 6 : board == Board::Quad ? 4 : 2;  // analogue outputs
    info.reserved[4] = 1;       // S/PDIF present
    info.quadCapable = board == Board::Six || board == Board::Quad ? 1 : 0;
    info.sixChannelCapable = board == Board::Six ? 1 : 0;
    std::memcpy(in, &info, sizeof info);
    return true;
}

}  // namespace sim::driver
