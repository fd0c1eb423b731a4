/*
 * Maps mixer control types to value kinds and builds each control record's details and buffers
 * from the service's description. The item count and the kind decide whether a value buffer and a
 * text buffer exist.
 */
#include "mixer/MixerRecords.h"

ValueKind ClassifyControlType(DWORD controlType) {
    switch (controlType) {
    case MIXERCONTROL_CONTROLTYPE_BOOLEANMETER:
    case MIXERCONTROL_CONTROLTYPE_BOOLEAN:
    case MIXERCONTROL_CONTROLTYPE_ONOFF:
    case MIXERCONTROL_CONTROLTYPE_MUTE:
    case MIXERCONTROL_CONTROLTYPE_MONO:
    case MIXERCONTROL_CONTROLTYPE_LOUDNESS:
    case MIXERCONTROL_CONTROLTYPE_STEREOENH:
    case MIXERCONTROL_CONTROLTYPE_BUTTON:
        return VALUE_KIND_BOOLEAN;
    case MIXERCONTROL_CONTROLTYPE_SIGNEDMETER:
    case MIXERCONTROL_CONTROLTYPE_PEAKMETER:
    case MIXERCONTROL_CONTROLTYPE_SIGNED:
    case MIXERCONTROL_CONTROLTYPE_DECIBELS:
    case MIXERCONTROL_CONTROLTYPE_SLIDER:
    case MIXERCONTROL_CONTROLTYPE_PAN:
    case MIXERCONTROL_CONTROLTYPE_QSOUNDPAN:
        return VALUE_KIND_SIGNED;
    case MIXERCONTROL_CONTROLTYPE_UNSIGNEDMETER:
    case MIXERCONTROL_CONTROLTYPE_UNSIGNED:
    case MIXERCONTROL_CONTROLTYPE_PERCENT:
    case MIXERCONTROL_CONTROLTYPE_FADER:
    case MIXERCONTROL_CONTROLTYPE_VOLUME:
    case MIXERCONTROL_CONTROLTYPE_BASS:
    case MIXERCONTROL_CONTROLTYPE_TREBLE:
    case MIXERCONTROL_CONTROLTYPE_MICROTIME:
    case MIXERCONTROL_CONTROLTYPE_MILLITIME:
        return VALUE_KIND_UNSIGNED;
    case MIXERCONTROL_CONTROLTYPE_EQUALIZER:
        // Equalizer items are unsigned values with a text per item.
        return VALUE_KIND_UNSIGNED | VALUE_KIND_LISTTEXT;
    case MIXERCONTROL_CONTROLTYPE_SINGLESELECT:
    case MIXERCONTROL_CONTROLTYPE_MUX:
    case MIXERCONTROL_CONTROLTYPE_MULTIPLESELECT:
    case MIXERCONTROL_CONTROLTYPE_MIXER:
        return VALUE_KIND_BOOLEAN | VALUE_KIND_LISTTEXT;
    default:
        // Unlisted types get no kind, so their records get no value buffer.
        return VALUE_KIND_NONE;
    }
}

void InitControlRecord(MixerControlRecord& record, const MIXERCONTROL& control, DWORD lineChannels) {
    // Resetting to defaults frees any buffers the record held before.
    record = MixerControlRecord{};
    record.control = control;
    // A type-0 control keeps only its description copy. Its details and item count stay zero.
    if (control.dwControlType == 0)
        return;
    MIXERCONTROLDETAILS& details = record.details;
    details.cbStruct = sizeof(MIXERCONTROLDETAILS);
    details.dwControlID = control.dwControlID;
    // A uniform control uses one channel whatever the line has.
    details.cChannels = (control.fdwControl & MIXERCONTROL_CONTROLF_UNIFORM) ? 1 : lineChannels;
    details.cMultipleItems = (control.fdwControl & MIXERCONTROL_CONTROLF_MULTIPLE) ? control.cMultipleItems : 0;
    details.cbDetails = sizeof(DWORD);
    // On a stereo line, a multiple control with 4 items gives 8 values; a uniform one with 4 items
    // gives 4; a plain stereo control gives 2.
    record.itemCount = details.cMultipleItems ? details.cChannels * details.cMultipleItems : details.cChannels;
    record.kind = ClassifyControlType(control.dwControlType);
    // A record without a kind has no value buffer, so every Set and Get call on it fails.
    if (record.kind == VALUE_KIND_NONE)
        return;
    record.values = std::make_unique<DWORD[]>(record.itemCount);
    details.paDetails = record.values.get();
    if (record.kind & VALUE_KIND_LISTTEXT) {
        // The text details copy the value details (same channel and item counts) and then point at
        // the text buffer, with its own element size.
        record.listText = details;
        record.listText.cbDetails = sizeof(MIXERCONTROLDETAILS_LISTTEXT);
        record.texts = std::make_unique<MIXERCONTROLDETAILS_LISTTEXT[]>(record.itemCount);
        record.listText.paDetails = record.texts.get();
    }
}
