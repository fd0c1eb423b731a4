#pragma once
// The mixer layout of the simulated DA461z card: which lines the hardware has, what kind they
// are and which controls each carries, with bounds, steps, defaults and stable ids. Two layouts
// exist: the six-channel (5.1) board's and the four-channel board's, which the stereo board
// shares (the rear output is there but unused).

#include <string>
#include <string_view>
#include <vector>

#include "platform/mm/MixerService.h"

namespace qm::sim {

enum class Board { SixChannel, Quad, Stereo, NoInfo };

// Reads QM_BOARD: six (default), quad, stereo, noinfo (board information fails; six-channel
// mixer). An unknown value is reported on stderr and treated as six.
Board BoardFromEnvironment();
bool ParseBoard(std::string_view text, Board* board);

constexpr const char* kDeviceName = "Quelmark DA461z Audio";
constexpr WORD kManufacturerId = 0x0151;
constexpr WORD kProductId = 0x0461;
constexpr MMVERSION kDriverVersion = 0x0501;

struct SimControl {
    DWORD id = 0;
    DWORD type = 0;
    DWORD flags = 0;          // MIXERCONTROL_CONTROLF_*
    DWORD multipleItems = 0;  // for MULTIPLE controls
    std::string shortName;
    std::string name;
    LONG minimum = 0;
    LONG maximum = 0;
    DWORD steps = 0;
    LONG defaultValue = 0;        // every value of a non-list control starts here
    DWORD defaultItem = 0;        // the selected item of a list control
    std::string storeName;        // stable value name in the store, independent of the id
};

struct SimLine {
    DWORD lineId = 0;
    DWORD destination = 0;
    DWORD source = 0;  // meaningless for destinations
    bool isSource = false;
    DWORD componentType = 0;
    DWORD channels = 2;
    DWORD targetType = MIXERLINE_TARGETTYPE_UNDEFINED;
    std::string shortName;
    std::string name;
    std::vector<SimControl> controls;
};

struct SimDestination {
    SimLine line;
    std::vector<SimLine> sources;
};

struct SimLayout {
    std::string name;  // "SixChannel" or "FourChannel"
    std::vector<SimDestination> destinations;

    const SimLine* FindLine(DWORD lineId) const;
    // The control and the line it belongs to; null when the id is unknown.
    const SimControl* FindControl(DWORD controlId, const SimLine** line = nullptr) const;
    // Every line, destinations first, each followed by its sources.
    std::vector<const SimLine*> AllLines() const;
};

// The layout of a board. swapBoostIds renumbers as the older systems do, where the microphone
// boost switch of the four-channel layout has id 16 instead of 14.
SimLayout MakeLayout(Board board, bool swapBoostIds);
// Whether QM_WINVER names a system that numbers the boost switch 16 (NT 5.0, Windows 98).
bool SystemNumbersBoostSixteen();

// Values of a control as the hardware holds them: channels x items, channel by channel.
DWORD ValueChannels(const SimLine& line, const SimControl& control);
DWORD ValueItems(const SimControl& control);
std::vector<LONG> DefaultValues(const SimLine& line, const SimControl& control);

}  // namespace qm::sim
