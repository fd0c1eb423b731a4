/*
 * Answers the mixer driver calls from a fixed layout of lines and controls, built once for the
 * board, and keeps each control's values in a control store under the control's store name. Each
 * call first consults the current mixer faults, which can fail it, mark a line's short name NA or
 * disable a control. Reads go through ReadValues, which falls back to the layout's defaults
 * whenever a stored value has the wrong shape or bounds. Writes are checked as a whole, widened to
 * the channels the control holds, written to the store and then published on the change bus by
 * control id. Meters hold nothing: they are computed from a line's volume and mute, or, for the
 * recording destination, from the source its multiplexer selects.
 */
#include "sim/mixer/SimMixer.h"

#include <algorithm>
#include <cstring>

#include "sim/mixer/MixerFaults.h"

namespace qm::sim {

namespace {

// Copies at most size-1 characters and always writes the terminator, so a name longer than the
// fixed field is cut short rather than left unterminated.
void CopyName(char* dst, size_t size, const std::string& src) {
    std::strncpy(dst, src.c_str(), size - 1);
    dst[size - 1] = '\0';
}

// A control counts as a meter by its class bits alone, so every meter type takes the meter paths
// below.
bool IsMeter(const SimControl& c) {
    return (c.type & MIXERCONTROL_CT_CLASS_MASK) == MIXERCONTROL_CT_CLASS_METER;
}

bool IsBooleanUnits(const SimControl& c) {
    return (c.type & MIXERCONTROL_CT_UNITS_MASK) == MIXERCONTROL_CT_UNITS_BOOLEAN;
}

// Percent units are treated as unsigned, like unsigned units.
bool IsUnsignedUnits(const SimControl& c) {
    DWORD units = c.type & MIXERCONTROL_CT_UNITS_MASK;
    return units == MIXERCONTROL_CT_UNITS_UNSIGNED || units == MIXERCONTROL_CT_UNITS_PERCENT;
}

// For unsigned and percent units, both the value and the bounds are compared as DWORD, so a
// negative value wraps high: -1 becomes 0xFFFFFFFF and fails a volume's 0..65535 range. All other
// units compare signed.
bool InBounds(const SimControl& c, LONG value) {
    if (IsUnsignedUnits(c)) {
        DWORD v = static_cast<DWORD>(value);
        return v >= static_cast<DWORD>(c.minimum) && v <= static_cast<DWORD>(c.maximum);
    }
    return value >= c.minimum && value <= c.maximum;
}

// Returns the first control on the line whose type matches exactly, in layout order, or null. The
// pointer points into the layout.
const SimControl* FirstOfType(const SimLine& line, DWORD type) {
    for (const SimControl& c : line.controls) {
        if (c.type == type) {
            return &c;
        }
    }
    return nullptr;
}

// What both details calls check first: a known control, no injected failure of the call, and
// a buffer shaped for the control (one channel or the line's count; its items when it has several).
MMRESULT FindForDetails(const SimLayout& layout, const MIXERCONTROLDETAILS& details, MixerCall call,
                        const SimLine** line, const SimControl** control) {
    *control = layout.FindControl(details.dwControlID, line);
    if (*control == nullptr) {
        return MIXERR_INVALCONTROL;
    }
    // The fault is checked only after the control is found, so an unknown id still reports
    // MIXERR_INVALCONTROL.
    if (CurrentMixerFaults().CallFails(call, (*control)->id)) {
        return MMSYSERR_ERROR;
    }
    // Example: a stereo line's uniform mute accepts cChannels 1 or 2. The recording multiplexer
    // must be given its item count in cMultipleItems, and a control without the MULTIPLE flag
    // requires 0.
    const bool multiple = ((*control)->flags & MIXERCONTROL_CONTROLF_MULTIPLE) != 0;
    if ((details.cChannels != 1 && details.cChannels != (*line)->channels) ||
        details.cMultipleItems != (multiple ? (*control)->multipleItems : 0)) {
        return MMSYSERR_INVALPARAM;
    }
    return MMSYSERR_NOERROR;
}

}  // namespace

// m_bus is built from m_store and m_layout, so those two members must stay declared before it. The
// key passed to DirectoryFor joins the store's identity and the layout name with a bar.
SimMixer::SimMixer(Board board, std::unique_ptr<ControlStore> store, bool swapBoostIds)
    : m_board(board),
      m_layout(MakeLayout(board, swapBoostIds)),
      m_store(std::move(store)),
      m_bus(ChangeBus::DirectoryFor(m_store->Identity() + "|" + m_layout.name)) {}

// Presence depends only on the fault for the device count call.
bool SimMixer::Present() {
    return !CurrentMixerFaults().CallFails(MixerCall::GetNumDevs);
}

MMRESULT SimMixer::GetCaps(MIXERCAPSA& caps) {
    if (CurrentMixerFaults().CallFails(MixerCall::GetDevCaps)) {
        return MMSYSERR_ERROR;
    }
    // Zeroing first leaves every field not set below at zero. cDestinations is the layout's
    // destination count, which is two on every board MakeLayout builds.
    caps = MIXERCAPSA{};
    caps.wMid = kManufacturerId;
    caps.wPid = kProductId;
    caps.vDriverVersion = kDriverVersion;
    CopyName(caps.szPname, sizeof caps.szPname, kDeviceName);
    caps.fdwSupport = 0;
    caps.cDestinations = static_cast<DWORD>(m_layout.destinations.size());
    return MMSYSERR_NOERROR;
}

// Open and Close keep no state; they only report an injected failure.
MMRESULT SimMixer::Open() {
    return CurrentMixerFaults().CallFails(MixerCall::Open) ? MMSYSERR_ERROR : MMSYSERR_NOERROR;
}

MMRESULT SimMixer::Close() {
    return CurrentMixerFaults().CallFails(MixerCall::Close) ? MMSYSERR_ERROR : MMSYSERR_NOERROR;
}

void SimMixer::FillLine(const SimLine& src, MIXERLINEA& line) const {
    // The caller's cbStruct survives the reset, so the result still carries the size the caller
    // declared.
    const DWORD cbStruct = line.cbStruct;
    line = MIXERLINEA{};
    line.cbStruct = cbStruct;
    line.dwDestination = src.destination;
    // Destination lines report source 0, and only source lines carry the SOURCE flag; every line
    // is reported active.
    line.dwSource = src.isSource ? src.source : 0;
    line.dwLineID = src.lineId;
    line.fdwLine = MIXERLINE_LINEF_ACTIVE | (src.isSource ? MIXERLINE_LINEF_SOURCE : 0);
    line.dwComponentType = src.componentType;
    line.cChannels = src.channels;
    // A destination's connection count is its number of sources, for example 12 on the six-channel
    // playback destination and 9 on the four-channel one.
    line.cConnections = src.isSource ? 0 : static_cast<DWORD>(m_layout.destinations[src.destination].sources.size());
    line.cControls = static_cast<DWORD>(src.controls.size());
    // When the faults mark this line NA, only the short name is replaced; the long name stays as
    // in the layout.
    const bool na = CurrentMixerFaults().LineIsNa(src.lineId, src.shortName, src.name);
    CopyName(line.szShortName, sizeof line.szShortName, na ? std::string("NA") : src.shortName);
    CopyName(line.szName, sizeof line.szName, src.name);
    line.Target.dwType = src.targetType;
    line.Target.dwDeviceID = 0;
    line.Target.wMid = kManufacturerId;
    line.Target.wPid = kProductId;
    line.Target.vDriverVersion = kDriverVersion;
    // A line with an undefined target leaves the product name empty but still carries the
    // manufacturer and product ids.
    if (src.targetType != MIXERLINE_TARGETTYPE_UNDEFINED) {
        CopyName(line.Target.szPname, sizeof line.Target.szPname, kDeviceName);
    }
}

MMRESULT SimMixer::GetLineInfo(MIXERLINEA& line, DWORD query) {
    const SimLine* found = nullptr;
    // Each mode picks one line from fields the caller filled in: indexes, a line id or a type. The
    // lookup comes before the fault check, so a missing line reports MIXERR_INVALLINE.
    switch (query & MIXER_GETLINEINFOF_QUERYMASK) {
        case MIXER_GETLINEINFOF_DESTINATION:
            if (line.dwDestination < m_layout.destinations.size()) {
                found = &m_layout.destinations[line.dwDestination].line;
            }
            break;
        case MIXER_GETLINEINFOF_SOURCE:
            if (line.dwDestination < m_layout.destinations.size() &&
                line.dwSource < m_layout.destinations[line.dwDestination].sources.size()) {
                found = &m_layout.destinations[line.dwDestination].sources[line.dwSource];
            }
            break;
        case MIXER_GETLINEINFOF_LINEID:
            found = m_layout.FindLine(line.dwLineID);
            break;
        // The first match in AllLines order wins, with each destination before its own sources. A
        // wave-out component query therefore finds the playback Wave source, never the recording
        // Stereo Mix.
        case MIXER_GETLINEINFOF_COMPONENTTYPE:
            for (const SimLine* l : m_layout.AllLines()) {
                if (l->componentType == line.dwComponentType) {
                    found = l;
                    break;
                }
            }
            break;
        // Lines with an undefined target never match, even when the caller asks for the undefined
        // type.
        case MIXER_GETLINEINFOF_TARGETTYPE:
            for (const SimLine* l : m_layout.AllLines()) {
                if (l->targetType == line.Target.dwType && l->targetType != MIXERLINE_TARGETTYPE_UNDEFINED) {
                    found = l;
                    break;
                }
            }
            break;
        default:
            return MMSYSERR_INVALFLAG;
    }
    if (found == nullptr) {
        return MIXERR_INVALLINE;
    }
    if (CurrentMixerFaults().CallFails(MixerCall::GetLineInfo, found->lineId)) {
        return MMSYSERR_ERROR;
    }
    FillLine(*found, line);
    return MMSYSERR_NOERROR;
}

void SimMixer::FillControl(const SimControl& src, MIXERCONTROLA& control) const {
    control = MIXERCONTROLA{};
    control.cbStruct = sizeof control;  // callers rarely fill it in the array they hand over
    control.dwControlID = src.id;
    control.dwControlType = src.type;
    control.fdwControl = src.flags;
    // A fault can add DISABLED on top of the layout's flags; SetControlDetails then refuses writes
    // to the same control.
    if (CurrentMixerFaults().ControlIsDisabled(src.id)) {
        control.fdwControl |= MIXERCONTROL_CONTROLF_DISABLED;
    }
    control.cMultipleItems = src.multipleItems;
    CopyName(control.szShortName, sizeof control.szShortName, src.shortName);
    CopyName(control.szName, sizeof control.szName, src.name);
    control.Bounds.lMinimum = src.minimum;
    control.Bounds.lMaximum = src.maximum;
    control.Metrics.cSteps = src.steps;
}

MMRESULT SimMixer::GetLineControls(MIXERLINECONTROLSA& controls, DWORD query) {
    const DWORD mode = query & MIXER_GETLINECONTROLSF_QUERYMASK;
    // ONEBYID needs no line id from the caller: the owning line is found together with the control
    // and written back into dwLineID.
    if (mode == MIXER_GETLINECONTROLSF_ONEBYID) {
        const SimLine* owner = nullptr;
        const SimControl* c = m_layout.FindControl(controls.dwControlID, &owner);
        if (c == nullptr) {
            return MIXERR_INVALCONTROL;
        }
        if (CurrentMixerFaults().CallFails(MixerCall::GetLineControls, owner->lineId)) {
            return MMSYSERR_ERROR;
        }
        controls.dwLineID = owner->lineId;
        // A single control is written, into the first element of the caller's array.
        FillControl(*c, controls.pamxctrl[0]);
        return MMSYSERR_NOERROR;
    }
    if (mode != MIXER_GETLINECONTROLSF_ALL && mode != MIXER_GETLINECONTROLSF_ONEBYTYPE) {
        return MMSYSERR_INVALFLAG;
    }
    const SimLine* line = m_layout.FindLine(controls.dwLineID);
    if (line == nullptr) {
        return MIXERR_INVALLINE;
    }
    if (CurrentMixerFaults().CallFails(MixerCall::GetLineControls, line->lineId)) {
        return MMSYSERR_ERROR;
    }
    if (mode == MIXER_GETLINECONTROLSF_ONEBYTYPE) {
        // Example: asking the playback Microphone source for a volume finds its third control,
        // after the peak meter and the boost switch.
        const SimControl* c = FirstOfType(*line, controls.dwControlType);
        if (c == nullptr) {
            return MIXERR_INVALCONTROL;
        }
        FillControl(*c, controls.pamxctrl[0]);
        return MMSYSERR_NOERROR;
    }
    // ALL requires the caller's count to equal the line's control count exactly, since the loop
    // below writes that many elements.
    if (controls.cControls != line->controls.size()) {
        return MMSYSERR_INVALPARAM;
    }
    for (size_t k = 0; k < line->controls.size(); ++k) {
        FillControl(line->controls[k], controls.pamxctrl[k]);
    }
    return MMSYSERR_NOERROR;
}

std::vector<LONG> SimMixer::ReadValues(const SimLine& line, const SimControl& control) {
    // The defaults fix the expected shape (channels times items), and the stored vector is checked
    // against it.
    std::vector<LONG> values = DefaultValues(line, control);
    std::vector<LONG> stored;
    // A stored value of the wrong shape or out of bounds (an older layout, a hand edit) is
    // ignored in favour of the default rather than handed to callers; so is a multiplexer that
    // would select no source or several, which it never accepts from a caller.
    if (!m_store->Read(control.storeName, stored) || stored.size() != values.size() ||
        !std::all_of(stored.begin(), stored.end(), [&](LONG v) { return InBounds(control, v); })) {
        return values;
    }
    if (control.type == MIXERCONTROL_CONTROLTYPE_MUX) {
        const DWORD items = ValueItems(control);
        // Each channel's block must hold exactly one 1. With 6 items, [0,0,1,0,0,0] passes, while
        // [0,1,1,0,0,0] falls back to the defaults.
        for (size_t first = 0; first < stored.size(); first += items) {
            if (std::count(stored.begin() + first, stored.begin() + first + items, 1) != 1) {
                return values;
            }
        }
    }
    return stored;
}

LONG SimMixer::MeterLevel(const SimLine& line, DWORD channel) {
    const SimLine* source = &line;
    // Any other line, including the playback destination, meters its own volume and mute.
    if (!line.isSource && line.componentType == MIXERLINE_COMPONENTTYPE_DST_WAVEIN) {
        // The recording meter shows the source the multiplexer selects.
        const SimControl* mux = FirstOfType(line, MIXERCONTROL_CONTROLTYPE_MUX);
        const auto& sources = m_layout.destinations[line.destination].sources;
        if (mux == nullptr) {
            return 0;
        }
        std::vector<LONG> selection = ReadValues(line, *mux);
        auto it = std::find(selection.begin(), selection.end(), 1);
        size_t item = static_cast<size_t>(it - selection.begin());
        // When no item is selected, or the selected item has no matching source, the meter reads
        // silence.
        if (it == selection.end() || item >= sources.size()) {
            return 0;
        }
        source = &sources[item];
    }
    // A line that has a mute control reads 0 while muted, whatever its volume.
    if (const SimControl* mute = FirstOfType(*source, MIXERCONTROL_CONTROLTYPE_MUTE)) {
        if (ReadValues(*source, *mute)[0] != 0) {
            return 0;
        }
    }
    const SimControl* volume = FirstOfType(*source, MIXERCONTROL_CONTROLTYPE_VOLUME);
    if (volume == nullptr) {
        return 0;
    }
    std::vector<LONG> levels = ReadValues(*source, *volume);
    // The channel index is clamped to the last stored channel, so a mono source asked for channel
    // 1 reads channel 0.
    DWORD ch = std::min<DWORD>(channel, static_cast<DWORD>(levels.size()) - 1);
    // The level is half the unsigned volume, so the 0..65535 range lands in the meter's positive
    // half: 65535 gives 32767, and the 0xC000 default gives 24576.
    return static_cast<LONG>(static_cast<DWORD>(levels[ch]) / 2);
}

MMRESULT SimMixer::GetControlDetails(MIXERCONTROLDETAILS& details, DWORD query) {
    const SimLine* line = nullptr;
    const SimControl* control = nullptr;
    // Any nonzero result from the shared checks is returned unchanged.
    if (MMRESULT rc = FindForDetails(m_layout, details, MixerCall::GetControlDetails, &line, &control)) {
        return rc;
    }
    const DWORD mode = query & MIXER_GETCONTROLDETAILSF_QUERYMASK;
    if (mode != MIXER_GETCONTROLDETAILSF_VALUE && mode != MIXER_GETCONTROLDETAILSF_LISTTEXT) {
        return MMSYSERR_INVALFLAG;
    }
    const bool multiple = (control->flags & MIXERCONTROL_CONTROLF_MULTIPLE) != 0;
    const DWORD items = ValueItems(*control);
    // A uniform control holds one channel, however many channels its line has.
    const DWORD heldChannels = ValueChannels(*line, *control);

    if (mode == MIXER_GETCONTROLDETAILSF_LISTTEXT) {
        // Only a MULTIPLE control has list texts, and the buffer elements must be the ANSI list
        // text struct.
        if (!multiple || details.cbDetails != sizeof(MIXERCONTROLDETAILS_LISTTEXTA)) {
            return MMSYSERR_INVALPARAM;
        }
        // A multiplexer's items are the sources of its destination, in source order.
        const auto& sources = m_layout.destinations[line->destination].sources;
        auto* texts = static_cast<MIXERCONTROLDETAILS_LISTTEXTA*>(details.paDetails);
        // Every channel repeats the same item texts; items beyond the destination's source count
        // stay zeroed.
        for (DWORD ch = 0; ch < details.cChannels; ++ch) {
            for (DWORD i = 0; i < items; ++i) {
                MIXERCONTROLDETAILS_LISTTEXTA& t = texts[ch * items + i];
                t = MIXERCONTROLDETAILS_LISTTEXTA{};
                if (i < sources.size()) {
                    t.dwParam1 = sources[i].lineId;
                    t.dwParam2 = sources[i].componentType;
                    CopyName(t.szName, sizeof t.szName, sources[i].name);
                }
            }
        }
        return MMSYSERR_NOERROR;
    }

    // Value reads require the unsigned element size for every control, signed meters included;
    // each element is written as a LONG.
    if (details.cbDetails != sizeof(MIXERCONTROLDETAILS_UNSIGNED)) {
        return MMSYSERR_INVALPARAM;
    }
    auto* out = static_cast<LONG*>(details.paDetails);
    // Meters are computed for each requested channel, not read from the store.
    if (IsMeter(*control)) {
        for (DWORD ch = 0; ch < details.cChannels; ++ch) {
            out[ch] = MeterLevel(*line, ch);
        }
        return MMSYSERR_NOERROR;
    }
    std::vector<LONG> values = ReadValues(*line, *control);
    for (DWORD ch = 0; ch < details.cChannels; ++ch) {
        // A uniform control asked for two channels gives its single value to both, because from
        // clamps to 0.
        DWORD from = std::min(ch, heldChannels - 1);
        for (DWORD i = 0; i < items; ++i) {
            out[ch * items + i] = values[from * items + i];
        }
    }
    return MMSYSERR_NOERROR;
}

MMRESULT SimMixer::SetControlDetails(const MIXERCONTROLDETAILS& details, DWORD query) {
    const SimLine* line = nullptr;
    const SimControl* control = nullptr;
    if (MMRESULT rc = FindForDetails(m_layout, details, MixerCall::SetControlDetails, &line, &control)) {
        return rc;
    }
    const DWORD mode = query & MIXER_SETCONTROLDETAILSF_QUERYMASK;
    if (mode == MIXER_SETCONTROLDETAILSF_CUSTOM) {
        return MMSYSERR_NOTSUPPORTED;
    }
    if (mode != MIXER_SETCONTROLDETAILSF_VALUE) {
        return MMSYSERR_INVALFLAG;
    }
    // A disabled control may be read but takes no settings, as the flag promises.
    if (IsMeter(*control) || CurrentMixerFaults().ControlIsDisabled(control->id)) {
        return MMSYSERR_NOTSUPPORTED;
    }
    if (details.cbDetails != sizeof(MIXERCONTROLDETAILS_UNSIGNED)) {
        return MMSYSERR_INVALPARAM;
    }
    const DWORD items = ValueItems(*control);
    const DWORD heldChannels = ValueChannels(*line, *control);
    const auto* in = static_cast<const LONG*>(details.paDetails);

    // Check everything before changing anything.
    std::vector<LONG> given(in, in + static_cast<size_t>(details.cChannels) * items);
    // Booleans are normalised instead of bounds-checked, so 5 becomes 1. Any other value outside
    // the bounds refuses the whole call before the store is touched.
    for (LONG& v : given) {
        if (IsBooleanUnits(*control)) {
            v = v != 0 ? 1 : 0;
        } else if (!InBounds(*control, v)) {
            return MIXERR_INVALVALUE;
        }
    }
    // When several items are selected, the first is kept: [0,1,1,0,0,0] is stored as
    // [0,1,0,0,0,0]. When none is selected, the call is refused.
    if (control->type == MIXERCONTROL_CONTROLTYPE_MUX) {
        for (DWORD ch = 0; ch < details.cChannels; ++ch) {
            auto first = given.begin() + ch * items;
            auto selected = std::find(first, first + items, 1);
            if (selected == first + items) {
                return MIXERR_INVALVALUE;
            }
            std::fill(first, first + items, 0);
            *selected = 1;
        }
    }

    // One value for every channel when the caller gives one channel.
    std::vector<LONG> values(static_cast<size_t>(heldChannels) * items);
    for (DWORD ch = 0; ch < heldChannels; ++ch) {
        // Example: two channels given for a uniform control store only channel 0. One channel
        // given for a stereo volume is copied to both channels.
        DWORD from = std::min(ch, details.cChannels - 1);
        for (DWORD i = 0; i < items; ++i) {
            values[ch * items + i] = given[from * items + i];
        }
    }
    // A failed store write returns an error and publishes nothing.
    if (!m_store->Write(control->storeName, values)) {
        return MMSYSERR_ERROR;
    }
    m_bus.Publish(control->id);
    return MMSYSERR_NOERROR;
}

// Passes straight through to the change bus and returns whatever Listen gives.
int SimMixer::WatchChanges() {
    return m_bus.Listen();
}

void SimMixer::UnwatchChanges() {
    m_bus.StopListening();
}

// When Drain returns true, every control id in the layout is appended after whatever Drain already
// placed in the vector, so the list then covers all controls, possibly with repeats.
void SimMixer::TakeChanges(std::vector<DWORD>& controlIds) {
    if (m_bus.Drain(controlIds)) {
        for (const SimLine* line : m_layout.AllLines()) {
            for (const SimControl& c : line->controls) {
                controlIds.push_back(c.id);
            }
        }
    }
}

std::unique_ptr<qm::mm::MixerDriver> CreateDefaultSimMixer() {
    const Board board = BoardFromEnvironment();
    // The NoInfo board shares the six-channel store key, just as it shares the six-channel layout.
    const bool six = board == Board::SixChannel || board == Board::NoInfo;
    // Beside the simulated driver's state, apart from every key the program itself reads.
    std::string key = "SOFTWARE\\Quelmark\\Simulation\\DA461z Mixer\\";
    key += six ? "SixChannel" : "FourChannel";
    // The boost id swap comes from QM_WINVER, and MakeLayout applies it only to the four-channel
    // layout.
    return std::make_unique<SimMixer>(board, MakeRegistryControlStore(key), SystemNumbersBoostSixteen());
}

}  // namespace qm::sim
