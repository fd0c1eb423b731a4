// qmctl list: the mixer devices, and every destination, line and control of the card's device
// with its id, type, value kind, range and current values.

#include <cstdio>
#include <cstring>

#include "tools/qmctl/MixerTarget.h"

namespace qmctl {

namespace {

// Name fields in the mixer structures need not end in a NUL. strnlen stops at the field's size, so
// a full field is copied whole without reading past it.
std::string Name(const char* text, std::size_t size) {
    return std::string(text, strnlen(text, size));
}

// Every device index is printed, even when its capabilities cannot be read, so the numbering shown
// has no gaps.
void PrintDevices() {
    UINT count = mixerGetNumDevs();
    std::printf("Mixer devices: %u\n", count);
    for (UINT i = 0; i < count; ++i) {
        MIXERCAPS caps{};
        if (mixerGetDevCaps(i, &caps, sizeof caps) != MMSYSERR_NOERROR) {
            std::printf("  %u  (capabilities not readable)\n", i);
            continue;
        }
        // vDriverVersion carries the major version in its high byte and the minor in its low byte.
        // For example, 0x0502 prints as 5.2.
        std::printf("  %u  %s  (manufacturer %u, product %u, driver %u.%u, %u destinations)\n", i,
                    Name(caps.szPname, sizeof caps.szPname).c_str(), caps.wMid, caps.wPid, caps.vDriverVersion >> 8,
                    caps.vDriverVersion & 0xFF, caps.cDestinations);
    }
}

// Prints one row per control under the column header RunList prints. The field widths here must
// stay in step with that header's widths.
void PrintControl(const MixerControlRecord& control) {
    const MIXERCONTROL& mc = control.control;
    // Type 0 is printed as CUSTOM with only the id and short name, and no range or values are read
    // for it.
    if (mc.dwControlType == 0) {
        std::printf("      0x%-8X  %-16s  CUSTOM (no values)\n", mc.dwControlID,
                    Name(mc.szShortName, sizeof mc.szShortName).c_str());
        return;
    }
    // The range stays "-" when ValueRange reports none.
    std::string range = "-";
    long long minimum = 0, maximum = 0;
    if (ValueRange(control, &minimum, &maximum)) {
        range = std::to_string(minimum) + ".." + std::to_string(maximum);
        // The LISTTEXT flag is masked off so that a boolean list control still counts as boolean.
        // Steps are appended only for other kinds with a positive cSteps, giving for example
        // 0..65535/31, while a boolean stays 0..1.
        if ((control.kind & ~VALUE_KIND_LISTTEXT) != VALUE_KIND_BOOLEAN && mc.Metrics.cSteps > 0)
            range += "/" + std::to_string(mc.Metrics.cSteps);
    }
    std::string values;
    if (control.Values()) {
        for (DWORD i = 0; i < control.itemCount; ++i)
            values += (i ? " " : "") + FormatValue(control, control.Values()[i]);
    } else {
        values = "-";
    }
    std::printf("      0x%-8X  %-16s  %-13s  %-14s  %-13s  = %s%s\n", mc.dwControlID,
                Name(mc.szShortName, sizeof mc.szShortName).c_str(), ControlTypeName(mc.dwControlType).c_str(),
                ValueKindName(control.kind).c_str(), range.c_str(), values.c_str(),
                (mc.fdwControl & MIXERCONTROL_CONTROLF_DISABLED) ? "  [disabled]" : "");
    // Item names go on an extra line indented 18 spaces. A comma follows every item but the last,
    // which ends the line.
    if (control.texts) {
        std::printf("%18s%s", "", "items:");
        for (DWORD i = 0; i < control.itemCount; ++i) {
            const MIXERCONTROLDETAILS_LISTTEXT* text = control.ItemText(i);
            std::printf(" %u=%s%s", i, Name(text->szName, sizeof text->szName).c_str(),
                        i + 1 < control.itemCount ? "," : "\n");
        }
    }
}

// A negative source means the line is the destination itself, and sources are numbered from 0. An
// unavailable line prints no controls. A control that GetLineControl does not return is skipped
// without a message.
void PrintLine(CMixer& mixer, const MixerLineRecord& record, DWORD destination, int source) {
    const MIXERLINE& line = record.line;
    if (source < 0)
        std::printf("\nDestination %u", destination);
    else
        std::printf("  Source %d", source);
    if (!record.IsAvailable()) {
        std::printf(": not available\n");
        return;
    }
    std::printf(": %s (%s)  line 0x%X, %s, %u channel%s", Name(line.szShortName, sizeof line.szShortName).c_str(),
                Name(line.szName, sizeof line.szName).c_str(), line.dwLineID,
                ComponentTypeName(line.dwComponentType).c_str(), line.cChannels, line.cChannels == 1 ? "" : "s");
    // Only destinations report how many source lines connect to them.
    if (source < 0)
        std::printf(", %u source%s", line.cConnections, line.cConnections == 1 ? "" : "s");
    std::printf("\n");
    for (DWORD k = 0; k < line.cControls; ++k) {
        MixerControlRecord* control = nullptr;
        if (mixer.GetLineControl(destination, source, k, &control))
            PrintControl(*control);
    }
}

// The device list is printed even if the card's mixer then fails to open, in which case the verb
// returns 1.
int RunList(const Args& args) {
    if (!args.empty())
        throw UsageError("unexpected argument '" + args[0] + "'");
    PrintDevices();
    CWssMixer mixer;
    if (!OpenCardMixer(mixer, "list"))
        return 1;
    const MIXERCAPS& caps = mixer.GetCaps();
    std::printf("\n%s: %u destinations\n", Name(caps.szPname, sizeof caps.szPname).c_str(),
                mixer.GetDestinationCount());
    std::printf("      %-10s  %-16s  %-13s  %-14s  %-13s    %s\n", "id", "control", "type", "kind", "range/steps",
                "values");
    for (DWORD d = 0; d < mixer.GetDestinationCount(); ++d) {
        MixerLineRecord* destination = nullptr;
        // A destination whose line cannot be read is skipped, along with all its sources.
        if (!mixer.GetDestinationLine(d, &destination))
            continue;
        PrintLine(mixer, *destination, d, -1);
        // The sources of an unavailable destination are not enumerated.
        if (!destination->IsAvailable())
            continue;
        for (DWORD s = 0; s < mixer.GetSourceLineCount(d); ++s) {
            MixerLineRecord* source = nullptr;
            if (mixer.GetLine(d, static_cast<int>(s), &source))
                PrintLine(mixer, *source, d, static_cast<int>(s));
        }
    }
    return 0;
}

}  // namespace

extern const Verb kListVerb = {
    "list",
    "the mixer's destinations, lines and controls with ids, types and values",
    "usage: qmctl list\n"
    "\n"
    "Lists the mixer devices, then every destination and source line of the card's mixer device\n"
    "(\"Quelmark DA461z Audio\") with its controls. For each control: its id (what get and set\n"
    "accept), short name, type, value kind (boolean, signed, unsigned; +texts when its items have\n"
    "names), the range of its values with the number of steps, and its current values, one per\n"
    "channel or item. Item names of list controls follow on an \"items:\" line. Lines that report\n"
    "themselves not available are shown as such, without controls.\n",
    RunList,
};

}  // namespace qmctl
