// qmctl get: the current values of one mixer control.

#include <cstdio>

#include "tools/qmctl/MixerTarget.h"

namespace qmctl {

namespace {

// Only usage mistakes are thrown as UsageError; a mixer that cannot be opened or read makes the
// verb return 1 instead.
int RunGet(const Args& args) {
    if (args.size() != 1)
        throw UsageError(args.empty() ? "missing CONTROL (an id or LINE/CONTROL)"
                                      : "unexpected argument '" + args[1] + "'");
    CWssMixer mixer;
    if (!OpenCardMixer(mixer, "get"))
        return 1;
    MixerControlRecord* control = ResolveControl(mixer, args[0]);
    // A null value buffer marks a control with no readable values. It is reported as a usage error
    // naming the control's type, before the device is asked for anything.
    if (!control->Values())
        throw UsageError("control " + args[0] + " (" + ControlTypeName(control->control.dwControlType) +
                         ") has no values");
    // GetDetails fills the record's value buffer from the device, so Values() is read only after
    // it succeeds.
    if (!mixer.GetDetails(control)) {
        std::fprintf(stderr, "qmctl get: the mixer did not report the values of control %s\n", args[0].c_str());
        return 1;
    }
    std::string line;
    // itemCount counts channels, or items for list controls. The values are joined with single
    // spaces: two channels give "L R", with no leading or trailing space.
    for (DWORD i = 0; i < control->itemCount; ++i)
        line += (i ? " " : "") + FormatValue(*control, control->Values()[i]);
    std::printf("%s\n", line.c_str());
    return 0;
}

}  // namespace

extern const Verb kGetVerb = {
    "get",
    "CONTROL: print a control's values",
    "usage: qmctl get CONTROL\n"
    "\n"
    "Prints the current values of one control of the card's mixer on one line, separated by\n"
    "spaces: one value per channel (left first) or, for list controls such as the recording\n"
    "source, one per item (1 = selected).\n"
    "\n"
    "CONTROL is the control's id as qmctl list shows it (0x1A or 26), or LINE/CONTROL, or\n"
    "DESTINATION/LINE/CONTROL when a line name occurs under several destinations. LINE and\n"
    "DESTINATION are short or full line names as qmctl list shows them; CONTROL is the\n"
    "control's short or full name or its type (volume, mute, mux, ...). Case does not matter.\n"
    "A destination's own controls use the destination as LINE. Examples:\n"
    "  qmctl get 0x1A\n"
    "  qmctl get Wave/Volume\n"
    "  qmctl get \"Master Volume/Mute\"\n",
    RunGet,
};

}  // namespace qmctl
