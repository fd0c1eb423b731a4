#pragma once
// The simulated DA461z card driver: offers the card's device interface and answers the request
// records of platform/dev/DriverRequests.h. Its lasting state (routes, switches, the loaded
// equalizer set, voice limits, source positions) lives in the registry store below
// kStateKey, so every process that opens the card sees one driver, as with real hardware.
//
// Faults for tests come from QM_SIM_FAULTS (comma-separated; items of other parts of the
// simulation are left to them):
//   ioctl:CODE     refuse every request with that request code (status left at its preset)
//   prop:ID        refuse property requests, and synthesizer requests, with that property id
//   route:SOURCE   refuse connecting a digital route from that endpoint code
//   boardinfo:1    fail the first board-information step (boardinfo:2 the second)
//   nointerface    offer no device interface
//   noopen         refuse to open the device
// Numbers are decimal or 0x-prefixed hexadecimal.

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/dev/DeviceDriver.h"
#include "platform/dev/DriverRequests.h"

namespace sim::driver {

// Board profiles (QM_BOARD): six-channel, quad, stereo, and one whose board information fails.
enum class Board { Six, Quad, Stereo, NoInfo };

struct Faults {
    std::set<DWORD> codes;
    std::set<DWORD> properties;
    std::set<DWORD> routeSources;
    bool boardInfo1 = false;
    bool boardInfo2 = false;
    bool noInterface = false;
    bool noOpen = false;
};

// Reads the driver's items of a QM_SIM_FAULTS text. False, with a reason, for a malformed item
// of ours; items with other prefixes are skipped.
bool ParseFaults(const std::string& text, Faults& faults, std::string& error);

// Board profile from QM_BOARD (six by default).
Board BoardFromEnvironment();

// Where the driver keeps its state, below HKEY_LOCAL_MACHINE.
constexpr const char* kStateKey = "SOFTWARE\\Quelmark\\Simulation\\DA461z Driver";
// The card driver's service key, below HKEY_LOCAL_MACHINE.
constexpr const char* kServiceKey = "SYSTEM\\CurrentControlSet\\Services\\vizozez\\DA461z";

// One request as the driver saw it.
struct LoggedRequest {
    DWORD code = 0;
    DWORD property = 0;  // property or synthesizer property; 0 for the others
    DWORD args[4] = {};
    bool done = false;
};

class SimCardDriver : public qm::dev::DeviceDriver {
public:
    SimCardDriver();

    std::vector<std::string> InterfacePaths(const GUID& interfaceClass) override;
    std::vector<qm::dev::DeviceNode> Devices(const GUID& setupClass) override;
    std::unique_ptr<qm::dev::DeviceFile> Open(const std::string& devicePath) override;

    // Carries out one request on the caller's buffers.
    BOOL Request(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned);

    // --- test and tool API ---
    void SetBoard(Board board);
    Board GetBoard() const;
    void SetFaults(const Faults& faults);
    Faults GetFaults() const;
    // How many interfaces of the card's class are present (1; tests use 2).
    void SetInterfaceCount(int count);
    // The device path of interface i.
    static std::string InterfacePath(int index);
    // Seconds since some start: drives the programme signal behind the band levels.
    void SetClock(std::function<double()> clock);
    // The S/PDIF input signal: rate 0 (none), 44100 or 48000, and its channel-status bits.
    void SetInputSignal(DWORD rate, bool copyright, bool preemphasis);
    std::vector<LoggedRequest> Log() const;
    void ClearLog();
    // A state value of the driver (kStateKey), or fallback when it has none.
    DWORD StateValue(const char* name, DWORD fallback) const;
    // The gains of the equalizer set the driver loaded last, one per band.
    std::vector<signed char> LoadedGains() const;
    // Balance and fader of a source as last sent.
    std::pair<BYTE, BYTE> SourcePosition(DWORD source) const;
    // Writes the driver's registry defaults when the store does not have them yet, as the
    // driver's installer would.
    void InstallDefaults();

private:
    bool Refused(DWORD code, DWORD property) const;
    DWORD Property(BYTE* in, DWORD inSize);
    DWORD EqualizerReload();
    void BandLevels(DWORD* levels, DWORD count);
    bool Synth(DWORD code, BYTE* in, DWORD inSize);
    bool RegistryWrite(BYTE* in, DWORD inSize);
    bool BoardInfo1(BYTE* in, DWORD inSize);
    bool BoardInfo2(BYTE* in, DWORD inSize);
    void Record(const LoggedRequest& request);

    mutable std::mutex mutex_;
    Board board_;
    Faults faults_;
    int interfaceCount_ = 1;
    std::function<double()> clock_;
    std::vector<LoggedRequest> log_;
};

// The process's one driver, installed as the default device driver.
std::shared_ptr<SimCardDriver> SharedDriver();

}  // namespace sim::driver
