#pragma once
// The cached structure of an opened mixer device: one record per line and per control, as the
// mixer service described them when the device was opened, plus each control's value buffer.

#include <memory>

#include "platform/core/WinTypes.h"
#include "platform/mm/MixerService.h"

// Bit 0 of a line's dwUser: the line reported itself as not available ("NA") or was hidden.
constexpr DWORD_PTR LINE_NOT_AVAILABLE = 0x1;

// How the 32-bit values of a control are to be read.
using ValueKind = DWORD;
constexpr ValueKind VALUE_KIND_NONE = 0;      // a type the program does not handle
constexpr ValueKind VALUE_KIND_BOOLEAN = 1;
constexpr ValueKind VALUE_KIND_SIGNED = 2;
constexpr ValueKind VALUE_KIND_UNSIGNED = 4;
constexpr ValueKind VALUE_KIND_LISTTEXT = 8;  // added to the kind when the items have texts

// The kind of a control type; 0 for types without a kind (and for type 0).
ValueKind ClassifyControlType(DWORD controlType);

struct MixerControlRecord {
    MIXERCONTROL control{};
    MIXERCONTROLDETAILS details{};   // paDetails points into values
    MIXERCONTROLDETAILS listText{};  // all zero for controls without item texts
    ValueKind kind = VALUE_KIND_NONE;
    DWORD itemCount = 0;             // number of 32-bit values in the value buffer

    std::unique_ptr<DWORD[]> values;
    std::unique_ptr<MIXERCONTROLDETAILS_LISTTEXT[]> texts;

    // The value buffer as the service lays it out; null for controls without a kind.
    DWORD* Values() const { return values.get(); }
    // Item i's text record, or null when the control has no item texts or i is out of range.
    const MIXERCONTROLDETAILS_LISTTEXT* ItemText(DWORD i) const {
        return texts && i < itemCount ? &texts[i] : nullptr;
    }
};

struct MixerLineRecord {
    MIXERLINE line{};
    std::unique_ptr<MixerControlRecord[]> controls;  // line.cControls entries, or null
    std::unique_ptr<MixerLineRecord[]> sources;      // destinations only: line.cConnections entries

    bool IsAvailable() const { return (line.dwUser & LINE_NOT_AVAILABLE) == 0; }
};

// Fills a control record from the service's description of the control, on a line with
// lineChannels channels: the value details, the kind, the item count, and for a known kind the
// value buffer (and the item-text buffer when the kind has texts). A control of type 0 is
// copied and gets nothing else.
void InitControlRecord(MixerControlRecord& record, const MIXERCONTROL& control, DWORD lineChannels);
