#pragma once
// What the mixer verbs (list, get, set) share: opening the card's mixer device the way the panel
// does, naming a control on the command line, describing controls, checking values.
//
// A control is named by its id (decimal or 0x hexadecimal, as `qmctl list` shows it) or by
// LINE/CONTROL or DESTINATION/LINE/CONTROL, where each part is the short or the full name as
// `qmctl list` shows it, compared without regard to case; CONTROL may also be the control's
// type ("Wave/volume", "Wave/mute"). A destination's own controls are named with the
// destination as the line ("Master Volume/mute").

#include <string>
#include <vector>

#include "mixer/WssMixer.h"
#include "tools/qmctl/Verb.h"

namespace qmctl {

// The product name, which is also the name of the card's mixer device.
inline constexpr const char* kProductName = "Quelmark DA461z Audio";

// Opens the card's mixer device. On failure prints one line naming the device and returns false.
bool OpenCardMixer(CWssMixer& mixer, const char* verb);

// Resolves a control named on the command line; throws UsageError when no control, or more
// than one, answers to the name.
MixerControlRecord* ResolveControl(CMixer& mixer, const std::string& name);

// The line a control belongs to (null when not found) and a "LINE/CONTROL" name for it.
const MixerLineRecord* LineOfControl(CMixer& mixer, DWORD controlId);
std::string ControlPath(CMixer& mixer, const MixerControlRecord& control);

// Upper-case type name without the common prefix ("VOLUME", "MUX"), or the type in hex.
std::string ControlTypeName(DWORD type);
// "boolean", "signed", "unsigned", with "+texts" for item texts; "none" for kind 0.
std::string ValueKindName(ValueKind kind);
// "speakers", "wave-out", ...: the component type of a line.
std::string ComponentTypeName(DWORD type);

// The range a value of the control may take; false when the control takes no values.
bool ValueRange(const MixerControlRecord& control, long long* minimum, long long* maximum);
// A value as the control's kind reads it (signed kinds as signed numbers).
std::string FormatValue(const MixerControlRecord& control, DWORD value);

// Parses exactly one value per item of the control, each within its range; throws UsageError
// naming the first problem (wrong count, malformed number, value out of range, read-only).
std::vector<DWORD> ParseControlValues(const MixerControlRecord& control, const std::string& controlName,
                                      const Args& texts);

}  // namespace qmctl
