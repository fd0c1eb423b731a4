// qmctl set: new values for one mixer control. Every running panel follows at once through the
// mixer's change notification.

#include <cstdio>

#include "tools/qmctl/MixerTarget.h"

namespace qmctl {

namespace {

int RunSet(const Args& args) {
    if (args.empty())
        throw UsageError("missing CONTROL (an id or LINE/CONTROL) and its values");
    CWssMixer mixer;
    if (!OpenCardMixer(mixer, "set"))
        return 1;
    MixerControlRecord* control = ResolveControl(mixer, args[0]);
    // Every value is checked before anything is written, so bad input changes nothing.
    std::vector<DWORD> values = ParseControlValues(*control, args[0], Args(args.begin() + 1, args.end()));
    if (!mixer.SetValues(control->control.dwControlID, values.data(),
                         static_cast<DWORD>(values.size() * sizeof(DWORD)))) {
        std::fprintf(stderr, "qmctl set: the mixer refused the values for control %s\n", args[0].c_str());
        return 1;
    }
    return 0;
}

}  // namespace

extern const Verb kSetVerb = {
    "set",
    "CONTROL VALUE...: give a control new values",
    "usage: qmctl set CONTROL VALUE...\n"
    "\n"
    "Sets one control of the card's mixer. Give exactly one value per channel (left first) or,\n"
    "for list controls, one per item: as many as qmctl get prints. Values are decimal or 0x\n"
    "hexadecimal numbers within the control's range (qmctl list shows it; 0 or 1 for switches\n"
    "and list items; a recording source takes exactly one 1 per channel). Meters and disabled\n"
    "controls cannot be set. On bad input nothing is changed and qmctl exits with status 2.\n"
    "\n"
    "CONTROL is the control's id or LINE/CONTROL, as for qmctl get. Examples:\n"
    "  qmctl set Wave/Volume 40000 40000\n"
    "  qmctl set \"Master Volume/Mute\" 1\n"
    "  qmctl set 0x1A 0 65535\n",
    RunSet,
};

}  // namespace qmctl
