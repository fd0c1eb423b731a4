/*
 * Provides what the list, get and set verbs share: opening the mixer device, resolving a control
 * named on the command line, naming types and kinds, and checking values before they are set.
 * Names come from fixed-size fields cut at their first NUL and are compared without regard to
 * case. ForEachControl walks each destination, its own controls and its available source lines;
 * ResolveControl and LineOfControl both build on that walk. ParseControlValues uses ValueRange,
 * which chooses signed or unsigned bounds from the record's kind.
 */
#include "tools/qmctl/MixerTarget.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <strings.h>

namespace qmctl {

namespace {

// strnlen stops at size, so a name array that fills every byte without a NUL is never read past
// its end.
std::string Bounded(const char* text, std::size_t size) {
    return std::string(text, strnlen(text, size));
}

// N is deduced from the array, so callers cannot pass a size that differs from the field's real
// length.
template <std::size_t N>
std::string Bounded(const char (&text)[N]) {
    return Bounded(text, N);
}

bool SameName(const std::string& a, const std::string& b) {
    // The size check comes first because strncasecmp over a.size() characters alone would let
    // "Wave" match "Wave2".
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool NameOfLine(const MIXERLINE& line, const std::string& name) {
    return SameName(Bounded(line.szShortName), name) || SameName(Bounded(line.szName), name);
}

// A control answers to its short name, its full name and its type ("volume", "mute", "mux").
bool NameOfControl(const MIXERCONTROL& control, const std::string& name) {
    return SameName(Bounded(control.szShortName), name) || SameName(Bounded(control.szName), name) ||
           SameName(ControlTypeName(control.dwControlType), name);
}

std::string Hex(DWORD id) {
    char text[16];
    // The buffer of 16 bytes fits "0x", eight hex digits and the NUL. For example, 42 becomes
    // "0x2A".
    std::snprintf(text, sizeof text, "0x%X", id);
    return text;
}

// Calls fn(destination line, line, control) for every control of every available line.
template <typename Fn>
void ForEachControl(CMixer& mixer, Fn&& fn) {
    for (DWORD d = 0; d < mixer.GetDestinationCount(); ++d) {
        MixerLineRecord* destination = nullptr;
        if (!mixer.GetDestinationLine(d, &destination))
            continue;
        int sources = static_cast<int>(mixer.GetSourceLineCount(d));
        // Index -1 is the destination line itself, so a destination's own controls are visited
        // with that line as both the destination and the line. Lines that cannot be fetched or are
        // not available are skipped, and so are controls of type 0.
        for (int s = -1; s < sources; ++s) {
            MixerLineRecord* line = nullptr;
            if (!mixer.GetLine(d, s, &line) || !line->IsAvailable())
                continue;
            for (DWORD k = 0; k < line->line.cControls; ++k) {
                MixerControlRecord* control = nullptr;
                if (mixer.GetLineControl(d, s, k, &control) && control->control.dwControlType != 0)
                    fn(*destination, *line, *control);
            }
        }
    }
}

}  // namespace

// verb is used only to label the error message.
bool OpenCardMixer(CWssMixer& mixer, const char* verb) {
    if (mixer.OpenDevice(kProductName))
        return true;
    std::fprintf(stderr, "qmctl %s: the mixer device \"%s\" could not be opened\n", verb, kProductName);
    return false;
}

MixerControlRecord* ResolveControl(CMixer& mixer, const std::string& name) {
    if (name.empty())
        throw UsageError("no control named (give an id or LINE/CONTROL)");
    if (name.find('/') == std::string::npos) {
        long long id = ParseNumber(name, "control id");
        MixerControlRecord* control = nullptr;
        // The range check keeps the parsed id within a DWORD before the cast, so inputs such as
        // "-1" or "0x100000000" are reported as having no control.
        if (id < 0 || id > 0xFFFFFFFFLL || !mixer.FindControl(static_cast<DWORD>(id), &control))
            throw UsageError("no control with id " + name + " (see qmctl list)");
        return control;
    }

    // Every way of splitting the name into LINE/CONTROL or DESTINATION/LINE/CONTROL is tried, so
    // names that contain a slash themselves still resolve.
    std::set<MixerControlRecord*> found;
    ForEachControl(mixer, [&](const MixerLineRecord& destination, const MixerLineRecord& line,
                              MixerControlRecord& control) {
        // cut walks the slashes from right to left. For "A/B/volume" the first pass tries control
        // "volume" with line part "A/B", and the next tries control "B/volume" with line "A".
        // Stopping at cut 0 keeps the line part from ever being empty.
        for (std::size_t cut = name.rfind('/'); cut != std::string::npos && cut > 0; cut = name.rfind('/', cut - 1)) {
            std::string controlName = name.substr(cut + 1);
            std::string linePart = name.substr(0, cut);
            if (!NameOfControl(control.control, controlName))
                continue;
            if (NameOfLine(line.line, linePart)) {
                found.insert(&control);
                continue;
            }
            // When the whole line part is not a line name, each slash in it is tried as the border
            // between destination and line. For example, "A/B" is tried as destination "A" with
            // line "B".
            for (std::size_t mid = linePart.find('/'); mid != std::string::npos; mid = linePart.find('/', mid + 1)) {
                if (NameOfLine(destination.line, linePart.substr(0, mid)) &&
                    NameOfLine(line.line, linePart.substr(mid + 1)))
                    found.insert(&control);
            }
        }
    });
    if (found.empty())
        throw UsageError("no control named '" + name + "' (see qmctl list)");
    if (found.size() > 1) {
        std::string ids;
        for (MixerControlRecord* control : found)
            ids += (ids.empty() ? "" : ", ") + Hex(control->control.dwControlID);
        throw UsageError("'" + name + "' names several controls (" + ids +
                         "); give DESTINATION/LINE/CONTROL or the id");
    }
    return *found.begin();
}

// Every control is visited; if several lines report the same id, the line visited last is
// returned.
const MixerLineRecord* LineOfControl(CMixer& mixer, DWORD controlId) {
    const MixerLineRecord* owner = nullptr;
    ForEachControl(mixer, [&](const MixerLineRecord&, const MixerLineRecord& line, MixerControlRecord& control) {
        if (control.control.dwControlID == controlId)
            owner = &line;
    });
    return owner;
}

std::string ControlPath(CMixer& mixer, const MixerControlRecord& control) {
    const MixerLineRecord* line = LineOfControl(mixer, control.control.dwControlID);
    // Only short names are used, with "?" standing in for a line that could not be found.
    return (line ? Bounded(line->line.szShortName) : std::string("?")) + "/" + Bounded(control.control.szShortName);
}

std::string ControlTypeName(DWORD type) {
    struct Name {
        DWORD type;
        const char* name;
    };
    static const Name names[] = {
        {MIXERCONTROL_CONTROLTYPE_CUSTOM, "CUSTOM"},
        {MIXERCONTROL_CONTROLTYPE_BOOLEANMETER, "BOOLEANMETER"},
        {MIXERCONTROL_CONTROLTYPE_SIGNEDMETER, "SIGNEDMETER"},
        {MIXERCONTROL_CONTROLTYPE_PEAKMETER, "PEAKMETER"},
        {MIXERCONTROL_CONTROLTYPE_UNSIGNEDMETER, "UNSIGNEDMETER"},
        {MIXERCONTROL_CONTROLTYPE_BOOLEAN, "BOOLEAN"},
        {MIXERCONTROL_CONTROLTYPE_ONOFF, "ONOFF"},
        {MIXERCONTROL_CONTROLTYPE_MUTE, "MUTE"},
        {MIXERCONTROL_CONTROLTYPE_MONO, "MONO"},
        {MIXERCONTROL_CONTROLTYPE_LOUDNESS, "LOUDNESS"},
        {MIXERCONTROL_CONTROLTYPE_STEREOENH, "STEREOENH"},
        {MIXERCONTROL_CONTROLTYPE_BASS_BOOST, "BASS_BOOST"},
        {MIXERCONTROL_CONTROLTYPE_BUTTON, "BUTTON"},
        {MIXERCONTROL_CONTROLTYPE_DECIBELS, "DECIBELS"},
        {MIXERCONTROL_CONTROLTYPE_SIGNED, "SIGNED"},
        {MIXERCONTROL_CONTROLTYPE_UNSIGNED, "UNSIGNED"},
        {MIXERCONTROL_CONTROLTYPE_PERCENT, "PERCENT"},
        {MIXERCONTROL_CONTROLTYPE_SLIDER, "SLIDER"},
        {MIXERCONTROL_CONTROLTYPE_PAN, "PAN"},
        {MIXERCONTROL_CONTROLTYPE_QSOUNDPAN, "QSOUNDPAN"},
        {MIXERCONTROL_CONTROLTYPE_FADER, "FADER"},
        {MIXERCONTROL_CONTROLTYPE_VOLUME, "VOLUME"},
        {MIXERCONTROL_CONTROLTYPE_BASS, "BASS"},
        {MIXERCONTROL_CONTROLTYPE_TREBLE, "TREBLE"},
        {MIXERCONTROL_CONTROLTYPE_EQUALIZER, "EQUALIZER"},
        {MIXERCONTROL_CONTROLTYPE_SINGLESELECT, "SINGLESELECT"},
        {MIXERCONTROL_CONTROLTYPE_MUX, "MUX"},
        {MIXERCONTROL_CONTROLTYPE_MULTIPLESELECT, "MULTIPLESELECT"},
        {MIXERCONTROL_CONTROLTYPE_MIXER, "MIXER"},
        {MIXERCONTROL_CONTROLTYPE_MICROTIME, "MICROTIME"},
        {MIXERCONTROL_CONTROLTYPE_MILLITIME, "MILLITIME"},
    };
    // The table is searched in order; a type not in it comes back as hex, for example 0x12345678
    // becomes "0x12345678".
    for (const Name& n : names)
        if (n.type == type)
            return n.name;
    return Hex(type);
}

std::string ValueKindName(ValueKind kind) {
    std::string name;
    // The list-text flag is masked off so the base kind alone picks the name. Unsigned with texts
    // gives "unsigned+texts", while an unknown base returns "none" without the suffix.
    switch (kind & ~VALUE_KIND_LISTTEXT) {
    case VALUE_KIND_BOOLEAN: name = "boolean"; break;
    case VALUE_KIND_SIGNED: name = "signed"; break;
    case VALUE_KIND_UNSIGNED: name = "unsigned"; break;
    default: return "none";
    }
    return (kind & VALUE_KIND_LISTTEXT) ? name + "+texts" : name;
}

std::string ComponentTypeName(DWORD type) {
    static const char* const destinations[] = {"undefined", "digital",   "line",     "monitor", "speakers",
                                               "headphones", "telephone", "wave-in", "voice-in"};
    static const char* const sources[] = {"undefined", "digital",   "line",      "microphone", "synthesizer", "cd",
                                          "telephone", "pc-speaker", "wave-out", "auxiliary",  "analog"};
    // Destination types index the first table directly, and source types index the second by their
    // offset from the first source type. For example, the first source type plus 5 gives "cd".
    if (type <= MIXERLINE_COMPONENTTYPE_DST_LAST)
        return destinations[type];
    if (type >= MIXERLINE_COMPONENTTYPE_SRC_FIRST && type <= MIXERLINE_COMPONENTTYPE_SRC_LAST)
        return sources[type - MIXERLINE_COMPONENTTYPE_SRC_FIRST];
    return Hex(type);
}

bool ValueRange(const MixerControlRecord& control, long long* minimum, long long* maximum) {
    // Bounds is read through its signed or its unsigned members according to the kind. long long
    // holds either range without overflow.
    switch (control.kind & ~VALUE_KIND_LISTTEXT) {
    case VALUE_KIND_BOOLEAN:
        *minimum = 0;
        *maximum = 1;
        return true;
    case VALUE_KIND_SIGNED:
        *minimum = control.control.Bounds.lMinimum;
        *maximum = control.control.Bounds.lMaximum;
        return true;
    case VALUE_KIND_UNSIGNED:
        *minimum = control.control.Bounds.dwMinimum;
        *maximum = control.control.Bounds.dwMaximum;
        return true;
    default:
        return false;
    }
}

std::string FormatValue(const MixerControlRecord& control, DWORD value) {
    if ((control.kind & ~VALUE_KIND_LISTTEXT) == VALUE_KIND_SIGNED)
        return std::to_string(static_cast<LONG>(value));
    return std::to_string(value);
}

std::vector<DWORD> ParseControlValues(const MixerControlRecord& control, const std::string& controlName,
                                      const Args& texts) {
    long long minimum = 0, maximum = 0;
    // The checks run in a fixed order: a control with no value kind, then a meter, then a disabled
    // control, then the wrong number of values. The first failing check names the problem.
    if (!ValueRange(control, &minimum, &maximum))
        throw UsageError("control " + controlName + " (" + ControlTypeName(control.control.dwControlType) +
                         ") has no values that can be set");
    if ((control.control.dwControlType & MIXERCONTROL_CT_CLASS_MASK) == MIXERCONTROL_CT_CLASS_METER)
        throw UsageError("control " + controlName + " is a meter and cannot be set");
    if (control.control.fdwControl & MIXERCONTROL_CONTROLF_DISABLED)
        throw UsageError("control " + controlName + " is disabled and cannot be set");
    if (texts.size() != control.itemCount)
        throw UsageError("control " + controlName + " takes " + std::to_string(control.itemCount) +
                         (control.itemCount == 1 ? " value" : " values") + ", " + std::to_string(texts.size()) +
                         " given");
    std::vector<DWORD> values;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string what = "value " + std::to_string(i + 1);
        long long value = ParseNumber(texts[i], what);
        if (value < minimum || value > maximum)
            throw UsageError(what + " (" + texts[i] + ") is outside " + std::to_string(minimum) + ".." +
                             std::to_string(maximum) + " of control " + controlName);
        // Values are checked against the range as long long and only then cast, so a signed -1 is
        // stored as the bit pattern 0xFFFFFFFF, which FormatValue reads back as -1.
        values.push_back(static_cast<DWORD>(value));
    }
    // A multiplexer or single-select control picks exactly one item per channel; the device
    // would refuse (or quietly correct) any other choice, so it is bad input like any other.
    const DWORD type = control.control.dwControlType;
    const DWORD items = control.details.cMultipleItems;
    if ((type == MIXERCONTROL_CONTROLTYPE_MUX || type == MIXERCONTROL_CONTROLTYPE_SINGLESELECT) && items > 0) {
        // values is walked in groups of the item count, one group per channel. Within a group any
        // nonzero value counts as selected, so {0,7,0,0,0,0} passes and {0,1,1,0,0,0} fails with 2
        // selected.
        for (std::size_t first = 0; first + items <= values.size(); first += items) {
            std::size_t selected = 0;
            for (std::size_t i = first; i < first + items; ++i)
                selected += values[i] != 0 ? 1 : 0;
            if (selected != 1)
                throw UsageError("control " + controlName + " selects exactly one of its " + std::to_string(items) +
                                 " items (give one 1, the rest 0); " + std::to_string(selected) + " selected");
        }
    }
    return values;
}

}  // namespace qmctl
