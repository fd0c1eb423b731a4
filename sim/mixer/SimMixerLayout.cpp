/*
 * Builds the simulated mixer's layout: a playback and a recording destination, each a destination
 * line with its source lines, described first as LineSpecs and then numbered by MakeLine. Control
 * ids come from one counter in build order, starting at 1, so each control's position fixes its
 * id. Each control's store name follows from its destination, source and control index. The board
 * read from QM_BOARD picks which playback sources exist, and QM_WINVER can swap two control ids on
 * the four-channel layout. The lookups scan AllLines, and ValueChannels, ValueItems and
 * DefaultValues give the shape and default of a control's values.
 */
#include "sim/mixer/SimMixerLayout.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace qm::sim {

namespace {

// Full scale of every volume control; Volume sets its bounds to 0..kFull.
constexpr LONG kFull = 65535;

// Describes one line before ids are given out.
struct LineSpec {
    DWORD componentType;
    DWORD channels;
    DWORD targetType;
    const char* shortName;
    const char* name;
    // These controls have no id or store name yet; MakeLine assigns both.
    std::vector<SimControl> controls;
};

// Volumes default to 32 steps; only the master volume passes 64.
SimControl Volume(const char* shortName, const char* name, LONG value, DWORD steps = 32) {
    SimControl c;
    c.type = MIXERCONTROL_CONTROLTYPE_VOLUME;
    c.shortName = shortName;
    c.name = name;
    c.minimum = 0;
    c.maximum = kFull;
    c.steps = steps;
    c.defaultValue = value;
    return c;
}

// Switches are uniform, so one 0 or 1 serves every channel of the line.
SimControl Switch(DWORD type, const char* shortName, const char* name, LONG value) {
    SimControl c;
    c.type = type;
    c.flags = MIXERCONTROL_CONTROLF_UNIFORM;
    c.shortName = shortName;
    c.name = name;
    c.minimum = 0;
    c.maximum = 1;
    c.defaultValue = value;
    return c;
}

// The long name is the line name plus " Mute", such as "CD Audio Mute", while the short name is
// always "Mute".
SimControl Mute(const char* lineName, LONG value = 0) {
    return Switch(MIXERCONTROL_CONTROLTYPE_MUTE, "Mute", (std::string(lineName) + " Mute").c_str(), value);
}

SimControl Boost() {
    return Switch(MIXERCONTROL_CONTROLTYPE_ONOFF, "Mic Boost", "Microphone Boost (+20 dB)", 0);
}

// Signed bounds and no default value, since meter readings are computed rather than stored.
SimControl Peak(const char* shortName, const char* name) {
    SimControl c;
    c.type = MIXERCONTROL_CONTROLTYPE_PEAKMETER;
    c.shortName = shortName;
    c.name = name;
    c.minimum = -32768;
    c.maximum = 32767;
    return c;
}

// selected becomes defaultItem, which DefaultValues turns into one selected item per channel; the
// 0..1 bounds apply to each item.
SimControl Mux(DWORD items, DWORD selected) {
    SimControl c;
    c.type = MIXERCONTROL_CONTROLTYPE_MUX;
    c.flags = MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_MULTIPLE;
    c.multipleItems = items;
    c.shortName = "Rec Source";
    c.name = "Recording Source";
    c.minimum = 0;
    c.maximum = 1;
    c.defaultItem = selected;
    return c;
}

LineSpec Line(DWORD type, DWORD channels, DWORD target, const char* shortName, const char* name,
              std::vector<SimControl> controls) {
    return LineSpec{type, channels, target, shortName, name, std::move(controls)};
}

// The playback sources that both layouts have after their wave outputs.
LineSpec Cd() {
    return Line(MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, 2, MIXERLINE_TARGETTYPE_UNDEFINED, "CD Audio", "CD Audio",
                {Volume("CD Volume", "CD Audio Volume", 0x8000), Mute("CD Audio")});
}
LineSpec Mic() {
    // The level meter comes first and the boost switch second: the pages and hotkeys reach the
    // volume and mute of this line at positions 2 and 3.
    SimControl mute = Mute("Microphone", 1);  // muted into playback by default, against feedback
    return Line(MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 1, MIXERLINE_TARGETTYPE_UNDEFINED, "Microphone",
                "Microphone",
                {Peak("Mic Peak", "Microphone Peak"), Boost(), Volume("Mic Volume", "Microphone Volume", 0x8000),
                 mute});
}
LineSpec LineIn() {
    return Line(MIXERLINE_COMPONENTTYPE_SRC_LINE, 2, MIXERLINE_TARGETTYPE_UNDEFINED, "Line In", "Line In",
                {Volume("Line Volume", "Line In Volume", 0x8000), Mute("Line In")});
}
LineSpec Aux() {
    return Line(MIXERLINE_COMPONENTTYPE_SRC_ANALOG, 2, MIXERLINE_TARGETTYPE_AUX, "Aux", "Aux",
                {Volume("Aux Volume", "Aux Volume", 0x8000), Mute("Aux")});
}
LineSpec Synth() {
    return Line(MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER, 2, MIXERLINE_TARGETTYPE_MIDIOUT, "SW Synth",
                "Wavetable Synth", {Volume("Synth Volume", "Wavetable Synth Volume", 0xC000), Mute("Wavetable Synth")});
}
LineSpec DigitalIn() {
    return Line(MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED, 2, MIXERLINE_TARGETTYPE_UNDEFINED, "Digital In",
                "S/PDIF Input", {Volume("Digital Volume", "S/PDIF Input Volume", 0x8000), Mute("S/PDIF Input")});
}
// The volume's short name is cut to fit the short-name field before MakeLine cuts all names again.
LineSpec WaveOut(const char* shortName, const char* name, DWORD channels, LONG volume) {
    return Line(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, channels, MIXERLINE_TARGETTYPE_WAVEOUT, shortName, name,
                {Volume((std::string(shortName) + " Vol").substr(0, MIXER_SHORT_NAME_CHARS - 1).c_str(),
                        (std::string(name) + " Volume").c_str(), volume),
                 Mute(name)});
}

std::vector<LineSpec> PlaybackSources(Board board) {
    // The Wave source carries a peak meter as its third control.
    LineSpec wave = Line(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 2, MIXERLINE_TARGETTYPE_WAVEOUT, "Wave", "Wave",
                         {Volume("Wave Volume", "Wave Volume", 0xC000), Mute("Wave"), Peak("Wave Peak", "Wave Peak")});
    std::vector<LineSpec> lines;
    lines.push_back(wave);
    lines.push_back(WaveOut("Front", "Front Speakers", 2, kFull));
    lines.push_back(WaveOut("Rear", "Rear Speakers", 2, kFull));
    // NoInfo builds the same sources as SixChannel. The extra Center, Subwoofer and Headphones
    // outputs push every later source, and its control ids, back by six ids.
    if (board == Board::SixChannel || board == Board::NoInfo) {
        lines.push_back(WaveOut("Center", "Center Speaker", 1, kFull));
        lines.push_back(WaveOut("Subwoofer", "Subwoofer (LFE)", 1, kFull));
        lines.push_back(WaveOut("Headphones", "Headphones", 2, kFull));
        lines.push_back(Cd());
        lines.push_back(Mic());
        lines.push_back(LineIn());
        lines.push_back(Aux());
        lines.push_back(Synth());
        lines.push_back(DigitalIn());
    } else {
        lines.push_back(Cd());
        lines.push_back(Mic());
        lines.push_back(LineIn());
        lines.push_back(Aux());
        lines.push_back(Synth());
        lines.push_back(DigitalIn());
    }
    return lines;
}

// Recording sources have volumes only, no mutes. Their order is the multiplexer's item order, so
// index 2 is the microphone.
std::vector<LineSpec> RecordSources() {
    std::vector<LineSpec> lines;
    lines.push_back(Line(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 2, MIXERLINE_TARGETTYPE_WAVEOUT, "Stereo Mix",
                         "Stereo Mix", {Volume("Mix Volume", "Stereo Mix Volume", 0x8000)}));
    lines.push_back(Line(MIXERLINE_COMPONENTTYPE_SRC_ANALOG, 2, MIXERLINE_TARGETTYPE_AUX, "Aux", "Aux",
                         {Volume("Aux Volume", "Aux Volume", 0x8000)}));
    lines.push_back(Line(MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 1, MIXERLINE_TARGETTYPE_UNDEFINED, "Microphone",
                         "Microphone", {Boost(), Volume("Mic Volume", "Microphone Volume", 0x8000)}));
    lines.push_back(Line(MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, 2, MIXERLINE_TARGETTYPE_UNDEFINED, "CD Audio",
                         "CD Audio", {Volume("CD Volume", "CD Audio Volume", 0x8000)}));
    lines.push_back(Line(MIXERLINE_COMPONENTTYPE_SRC_LINE, 2, MIXERLINE_TARGETTYPE_UNDEFINED, "Line In", "Line In",
                         {Volume("Line Volume", "Line In Volume", 0x8000)}));
    lines.push_back(Line(MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED, 2, MIXERLINE_TARGETTYPE_UNDEFINED, "Digital In",
                         "S/PDIF Input", {Volume("Digital Volume", "S/PDIF Input Volume", 0x8000)}));
    return lines;
}

// Index of Microphone in RecordSources, used as the multiplexer's default selection.
constexpr DWORD kRecordMicItem = 2;

// Example: source 2 of destination 1 gets line id 0x00010002, and the recording destination line
// gets 0xFFFF0001.
SimLine MakeLine(const LineSpec& spec, DWORD destination, DWORD source, bool isSource, DWORD& nextId) {
    SimLine line;
    line.destination = destination;
    line.source = source;
    line.isSource = isSource;
    // The numbering of the platform's kernel mixer: destinations 0xFFFF0000 + index, sources
    // destination << 16 | index. Source 0 of destination 0 therefore has line id 0.
    line.lineId = isSource ? ((destination << 16) | source) : (0xFFFF0000u | destination);
    line.componentType = spec.componentType;
    line.channels = spec.channels;
    line.targetType = spec.targetType;
    line.shortName = spec.shortName;
    line.name = spec.name;
    line.controls = spec.controls;
    for (size_t k = 0; k < line.controls.size(); ++k) {
        SimControl& c = line.controls[k];
        // nextId is passed by reference, so numbering continues across lines and destinations.
        c.id = nextId++;
        char storeName[48];
        if (isSource) {
            // Store names key the stored values: control 2 of playback source 3 is "D0S3C2", and
            // the playback destination's first control is "D0C0". Reordering a line's controls
            // therefore changes which stored value each control reads.
            std::snprintf(storeName, sizeof storeName, "D%uS%uC%zu", destination, source, k);
        } else {
            std::snprintf(storeName, sizeof storeName, "D%uC%zu", destination, k);
        }
        c.storeName = storeName;
        // Names are cut to one less than the API field size, leaving room for the terminator
        // CopyName writes.
        c.shortName = c.shortName.substr(0, MIXER_SHORT_NAME_CHARS - 1);
        c.name = c.name.substr(0, MIXER_LONG_NAME_CHARS - 1);
    }
    return line;
}

}  // namespace

// The match is exact and case-sensitive. When nothing matches, *board is left untouched and false
// is returned.
bool ParseBoard(std::string_view text, Board* board) {
    static const std::pair<const char*, Board> kNames[] = {
        {"six", Board::SixChannel}, {"quad", Board::Quad}, {"stereo", Board::Stereo}, {"noinfo", Board::NoInfo}};
    for (const auto& [name, value] : kNames) {
        if (text == name) {
            *board = value;
            return true;
        }
    }
    return false;
}

Board BoardFromEnvironment() {
    const char* text = std::getenv("QM_BOARD");
    Board board = Board::SixChannel;
    // An unset or empty QM_BOARD means six-channel without a message; an unknown name prints a
    // warning on stderr and also falls back to six.
    if (text != nullptr && *text != '\0' && !ParseBoard(text, &board)) {
        std::fprintf(stderr, "QM_BOARD: unknown board \"%s\" (six, quad, stereo, noinfo); using six\n", text);
        board = Board::SixChannel;
    }
    return board;
}

// Only these two exact values turn the swap on; when the variable is unset or holds anything else,
// the layout keeps its own ids.
bool SystemNumbersBoostSixteen() {
    const char* text = std::getenv("QM_WINVER");
    if (text == nullptr) {
        return false;
    }
    return std::strcmp(text, "nt-5.0") == 0 || std::strcmp(text, "9x-4.10") == 0;
}

SimLayout MakeLayout(Board board, bool swapBoostIds) {
    SimLayout layout;
    const bool six = board == Board::SixChannel || board == Board::NoInfo;
    layout.name = six ? "SixChannel" : "FourChannel";
    DWORD nextId = 1;  // id 0 means "unbound" to the controls that follow a mixer control

    SimDestination playback;
    // The playback destination is destination 0 with line id 0xFFFF0000. Its master volume, mute
    // and peak take ids 1, 2 and 3.
    playback.line = MakeLine(Line(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 2, MIXERLINE_TARGETTYPE_WAVEOUT, "Volume",
                                  "Master Volume",
                                  {Volume("Master Volume", "Master Volume", 0xC000, 64), Mute("Master"),
                                   Peak("Master Peak", "Master Peak")}),
                             0, 0, false, nextId);
    std::vector<LineSpec> sources = PlaybackSources(board);
    for (DWORD j = 0; j < sources.size(); ++j) {
        playback.sources.push_back(MakeLine(sources[j], 0, j, true, nextId));
    }
    layout.destinations.push_back(std::move(playback));

    std::vector<LineSpec> recordSources = RecordSources();
    SimDestination record;
    // The multiplexer's item count is the number of recording sources, 6, so items and sources
    // line up one to one.
    record.line = MakeLine(Line(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, 2, MIXERLINE_TARGETTYPE_WAVEIN, "Recording",
                                "Recording Control",
                                {Mux(static_cast<DWORD>(recordSources.size()), kRecordMicItem),
                                 Peak("Rec Peak", "Recording Peak")}),
                           1, 0, false, nextId);
    for (DWORD j = 0; j < recordSources.size(); ++j) {
        record.sources.push_back(MakeLine(recordSources[j], 1, j, true, nextId));
    }
    layout.destinations.push_back(std::move(record));

    // Only the four-channel layout has its boost switch at 14; renumbering the six-channel one
    // would swap two mutes between systems, and with them the settings files saved there.
    if (swapBoostIds && !six) {
        // On the four-channel board the ids run Master 1-3, Wave 4-6, Front 7-8, Rear 9-10 and CD
        // 11-12, then the microphone's peak 13, boost 14, volume 15 and mute 16. The swap
        // therefore exchanges the microphone's boost and mute. On the six-channel board, 14 and 16
        // are the Subwoofer and Headphones mutes.
        for (SimDestination& d : layout.destinations) {
            // Every line is visited, but ids are unique in the layout, so just the two controls
            // holding 14 and 16 change.
            auto swap = [](SimLine& l) {
                for (SimControl& c : l.controls) {
                    if (c.id == 14) {
                        c.id = 16;
                    } else if (c.id == 16) {
                        c.id = 14;
                    }
                }
            };
            swap(d.line);
            for (SimLine& s : d.sources) {
                swap(s);
            }
        }
    }
    return layout;
}

// Linear scan in AllLines order; returns null for an unknown id.
const SimLine* SimLayout::FindLine(DWORD lineId) const {
    for (const SimLine* line : AllLines()) {
        if (line->lineId == lineId) {
            return line;
        }
    }
    return nullptr;
}

// owner may be null when the caller needs only the control.
const SimControl* SimLayout::FindControl(DWORD controlId, const SimLine** owner) const {
    for (const SimLine* line : AllLines()) {
        for (const SimControl& c : line->controls) {
            if (c.id == controlId) {
                if (owner != nullptr) {
                    *owner = line;
                }
                return &c;
            }
        }
    }
    return nullptr;
}

// Lists each destination line followed by its sources, destination by destination. The pointers
// point into this layout.
std::vector<const SimLine*> SimLayout::AllLines() const {
    std::vector<const SimLine*> lines;
    for (const SimDestination& d : destinations) {
        lines.push_back(&d.line);
        for (const SimLine& s : d.sources) {
            lines.push_back(&s);
        }
    }
    return lines;
}

// A uniform control holds one channel; any other control holds one per line channel.
DWORD ValueChannels(const SimLine& line, const SimControl& control) {
    return (control.flags & MIXERCONTROL_CONTROLF_UNIFORM) != 0 ? 1 : line.channels;
}

DWORD ValueItems(const SimControl& control) {
    return (control.flags & MIXERCONTROL_CONTROLF_MULTIPLE) != 0 ? control.multipleItems : 1;
}

// Example: the recording multiplexer is uniform with 6 items and defaultItem 2, giving
// [0,0,1,0,0,0]. A stereo volume gives two copies of its default.
std::vector<LONG> DefaultValues(const SimLine& line, const SimControl& control) {
    const DWORD channels = ValueChannels(line, control);
    const DWORD items = ValueItems(control);
    std::vector<LONG> values(static_cast<size_t>(channels) * items, control.defaultValue);
    if ((control.flags & MIXERCONTROL_CONTROLF_MULTIPLE) != 0) {
        for (DWORD ch = 0; ch < channels; ++ch) {
            for (DWORD i = 0; i < items; ++i) {
                values[ch * items + i] = i == control.defaultItem ? 1 : 0;
            }
        }
    }
    return values;
}

}  // namespace qm::sim
