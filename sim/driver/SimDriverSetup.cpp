// What the driver's installer leaves in the registry, and the driver's fault settings.

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sim/driver/SimCardDriver.h"
#include "sim/driver/SimStore.h"

namespace sim::driver {

namespace {

struct Preset {
    const char* name;
    std::vector<signed char> gains;
};

struct BandSet {
    DWORD bands;
    const char* folder;
    std::vector<WORD> frequencies;  // Hz
    std::vector<WORD> bandwidths;   // hundredths of an octave
    std::vector<Preset> presets;    // the first is the initial current set
};

std::vector<BandSet> InstalledSets() {
    return {
        {10, "10-Bands",
         {20, 75, 135, 250, 500, 1000, 2000, 4000, 8000, 16000},
         {100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
         {{"Flat", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
          {"Rock", {5, 4, 3, 1, -1, -1, 1, 3, 4, 5}},
          {"Pop", {-1, 1, 3, 4, 3, 0, -1, -1, 0, 1}},
          {"Jazz", {3, 2, 1, 2, -1, -1, 0, 1, 2, 3}},
          {"Classical", {4, 3, 2, 1, 0, 0, 0, 1, 2, 3}},
          {"Bass Boost", {8, 6, 4, 2, 0, 0, 0, 0, 0, 0}}}},
        {5, "5-Bands",
         {60, 250, 1000, 4000, 12000},
         {200, 200, 200, 200, 200},
         {{"Flat", {0, 0, 0, 0, 0}},
          {"Rock", {5, 2, -1, 3, 5}},
          {"Pop", {-1, 3, 4, 1, 0}},
          {"Voice", {-3, 0, 4, 2, -2}}}},
        {2, "2-Bands",
         {100, 10000},
         {400, 400},
         {{"Flat", {0, 0}}, {"Bass", {6, 0}}, {"Treble", {0, 6}}, {"Loudness", {5, 4}}}},
    };
}

void WriteTables(const std::string& key, const BandSet& set, const Preset& preset) {
    StoreWriteBinary(key, "GainTable", preset.gains.data(), set.bands);
    StoreWriteBinary(key, "FrequencyTable", set.frequencies.data(), 2 * set.bands);
    StoreWriteBinary(key, "BandwidthTable", set.bandwidths.data(), 2 * set.bands);
}

struct Scheme {
    const char* name;
    BYTE balance[19];
    BYTE fader[19];
};

void WriteScheme(const std::string& key, const Scheme& scheme) {
    StoreWriteBinary(key, "BalanceTable", scheme.balance, 19);
    StoreWriteBinary(key, "FaderTable", scheme.fader, 19);
    StoreWriteDword(key, "Flags", 0x60);
}

bool ParseNumber(const std::string& text, DWORD& value) {
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || text[0] == '-' || v > 0xFFFFFFFFul)
        return false;
    value = static_cast<DWORD>(v);
    return true;
}

}  // namespace

void SimCardDriver::InstallDefaults() {
    std::lock_guard lock(mutex_);
    if (StoreDword(kStateKey, "Installed", 0) != 0)
        return;
    const std::string service = kServiceKey;
    const std::string rates = service + "\\Algorithms\\Equalization\\48000";
    DWORD ten = 10;
    StoreWriteBinary(rates, "MaxNoOfBands", &ten, 4);
    StoreWriteBinary(rates, "CurrentNoOfBands", &ten, 4);
    for (const auto& set : InstalledSets()) {
        std::string folder = rates + "\\" + set.folder;
        for (const auto& preset : set.presets)
            WriteTables(folder + "\\" + preset.name, set, preset);
        WriteTables(folder + "\\CurrentSet", set, set.presets.front());
        StoreWriteText(folder + "\\CurrentSet", "Name", set.presets.front().name);
    }

    // Positioning schemes: every source in the middle; a wide stage; the MIDI channels fanned
    // out across the room.
    Scheme centre{"Default", {}, {}};
    std::memset(centre.balance, 0x40, 19);
    Scheme stage{"Stage", {}, {}};
    Scheme room{"Surround", {}, {}};
    for (int i = 0; i < 19; ++i) {
        stage.balance[i] = static_cast<BYTE>(0x08 + (i * 0x70) / 18);
        stage.fader[i] = 0x10;
        room.balance[i] = static_cast<BYTE>(i % 2 == 0 ? 0x18 : 0x68);
        room.fader[i] = static_cast<BYTE>((i * 0x7F) / 18);
    }
    const std::string positioning = service + "\\Algorithms\\Source Positioning";
    for (const Scheme* s : {&centre, &stage, &room})
        WriteScheme(positioning + "\\" + s->name, *s);
    WriteScheme(positioning + "\\CurrentScheme", centre);
    StoreWriteText(positioning + "\\CurrentScheme", "Name", centre.name);

    // The device instance of the driver's service, as the system enumerates it.
    const std::string instance = "PCI\\VEN_1D46&DEV_461A&SUBSYS_461A1D46&REV_01\\4&2A7E3C1&0&0840";
    StoreWriteText("SYSTEM\\CurrentControlSet\\Services\\rezado\\Enum", "0", instance);
    StoreWriteDword("SYSTEM\\CurrentControlSet\\Services\\rezado\\Enum", "Count", 1);

    StoreWriteDword(kStateKey, "Installed", 1);
}

bool ParseFaults(const std::string& text, Faults& faults, std::string& error) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? text.size() + 1 : comma + 1;
        if (item.empty())
            continue;
        size_t colon = item.find(':');
        std::string prefix = item.substr(0, colon);
        std::string argument = colon == std::string::npos ? "" : item.substr(colon + 1);
        DWORD value = 0;
        if (prefix == "nointerface" && colon == std::string::npos) {
            faults.noInterface = true;
        } else if (prefix == "noopen" && colon == std::string::npos) {
            faults.noOpen = true;
        } else if (prefix == "ioctl" || prefix == "prop" || prefix == "route" || prefix == "boardinfo") {
            if (!ParseNumber(argument, value)) {
                error = "'" + item + "': expected a number after '" + prefix + ":'";
                return false;
            }
            if (prefix == "ioctl")
                faults.codes.insert(value);
            else if (prefix == "prop")
                faults.properties.insert(value);
            else if (prefix == "route")
                faults.routeSources.insert(value);
            else if (value == 1)
                faults.boardInfo1 = true;
            else if (value == 2)
                faults.boardInfo2 = true;
            else {
                error = "'" + item + "': the board information has steps 1 and 2";
                return false;
            }
        }
        // Anything else belongs to another part of the simulated card.
    }
    return true;
}

}  // namespace sim::driver
