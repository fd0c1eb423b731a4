// The card block of settings files ("NonWSS": the settings that are not mixer controls).

#include <cstring>

#include "card/CardMixer.h"
#include "settings/MixerSettingsFile.h"

// Writes and reads the card's own block of a mixer settings file, ahead of the base CWssMixer
// block. SaveSettings prints one key and value per line between the begin and end lines, then lets
// the base class write its part. LoadSettings looks up each key with FindSetting and applies a
// found value at once through the matching setter. Loading therefore goes through the same driver
// requests and registry writes as changing the controls, and each setter's no-change check still
// applies.
BOOL CCardMixer::SaveSettings(std::FILE* file) {
    if (file == nullptr)
        return FALSE;
    const MIXERCAPS& caps = GetCaps();
    WriteBlockLine(file, "Begin NonWSS Settings", caps);
    // Numbers are printed as signed int, so a DWORD above 0x7FFFFFFF appears negative.
    auto number = [&](const char* key, DWORD value) {
        std::fprintf(file, "%s %i%s", key, static_cast<int>(value), kSettingsLineEnd);
    };
    auto text = [&](const char* key, const char* value) {
        std::fprintf(file, "%s %s%s", key, value, kSettingsLineEnd);
    };
    number("SPDIFInScanMode", m_spdifInputMode);
    // The effective copy permission is written. With an output source other than 1, it is the
    // input status bit rather than the stored setting.
    number("SPDIFOutCopyPerm", GetSpdifCopyPermission());
    number("SPDIFOutSource", m_spdifOutputSource);
    number("MicAECMode", m_aecMode);
    number("Spatial3D", m_spatial3D);
    number("NearFX", m_nearFx);
    number("Splash3D", m_splashScreen);
    number("StereoEnhance", m_stereoExpansion);
    number("EQEnabled", IsEqEnabled());
    text("EQPresetName", m_presetName.c_str());
    text("SourcePosPreset", m_schemeName.c_str());
    number("MidiSWVoices", m_swVoiceLimit);
    number("MidiHWVoices", m_hwVoiceLimit);
    number("MidiMemRes", m_setResident);
    number("MidiVoiceAlloc", m_voiceAllocation);
    text("MidiCustomSetName", m_customSetFile);
    number("MidiUseDefaultSet", m_useDefaultSet);
    WriteBlockLine(file, "End NonWSS Settings", caps);
    // The base mixer's block follows the card block, and its result is what the caller gets.
    return CWssMixer::SaveSettings(file);
}

BOOL CCardMixer::LoadSettings(std::FILE* file) {
    if (file == nullptr)
        return FALSE;
    // Each setting is applied the moment it is found, in this order.
    struct Setting {
        const char* key;
        int kind;
        void (*apply)(CCardMixer& card, LONG number, const char* text);
    };
    // Order matters here. The S/PDIF input mode is applied before the output source, and the
    // equalizer switch before its preset. The custom set name comes before the default-set flag,
    // which forces the default set when the name is empty.
    static const Setting kSettings[] = {
        {"SPDIFInScanMode", SETTING_NUMBER, [](CCardMixer& c, LONG n, const char*) { c.SetSpdifInputMode(n); }},
        {"SPDIFOutPreEmph", SETTING_NUMBER, [](CCardMixer& c, LONG n, const char*) { c.SetSpdifPreemphasis(n); }},
        {"SPDIFOutCopyPerm", SETTING_NUMBER, [](CCardMixer& c, LONG n, const char*) { c.SetSpdifCopyPermission(n); }},
        {"SPDIFOutSource", SETTING_NUMBER, [](CCardMixer& c, LONG n, const char*) { c.SetSpdifOutputSource(n); }},
        {"MicAECMode", SETTING_NUMBER, [](CCardMixer& c, LONG n, const char*) { c.SetAecMode(n); }},
        {"Spatial3D", SETTING_NUMBER, [](CCardMixer& c, LONG n, const char*) { c.SetSpatial3D(n); }},
        {"NearFX", SETTING_NUMBER, [](CCardMixer& c, LONG n, const char*) { c.SetNearFx(n); }},
        {"Splash3D", SETTING_NUMBER, [](CCardMixer& c, LONG n, const char*) { c.SetSplashScreen(n); }},
        {"StereoEnhance", SETTING_NUMBER, [](CCardMixer& c, LONG n, const char*) { c.SetStereoExpansion(n); }},
        {"EQEnabled", SETTING_NUMBER, [](CCardMixer& c, LONG n, const char*) { c.SetEqEnabled(n); }},
        {"EQPresetName", SETTING_TEXT, [](CCardMixer& c, LONG, const char* t) { c.LoadPreset(t, TRUE); }},
        {"SourcePosPreset", SETTING_TEXT, [](CCardMixer& c, LONG, const char* t) { c.SelectScheme(t); }},
        {"MidiSWVoices", SETTING_NUMBER, [](CCardMixer& c, LONG n, const char*) { c.SetSwVoiceLimit(n); }},
        {"MidiHWVoices", SETTING_NUMBER, [](CCardMixer& c, LONG n, const char*) { c.SetHwVoiceLimit(n); }},
        {"MidiMemRes", SETTING_NUMBER, [](CCardMixer& c, LONG n, const char*) { c.SetSetResident(n); }},
        {"MidiVoiceAlloc", SETTING_NUMBER, [](CCardMixer& c, LONG n, const char*) { c.SetVoiceAllocation(n); }},
        {"MidiCustomSetName", SETTING_TEXT, [](CCardMixer& c, LONG, const char* t) { c.SetCustomSetFile(t); }},
        {"MidiUseDefaultSet", SETTING_NUMBER, [](CCardMixer& c, LONG n, const char*) { c.SetUseDefaultSet(n); }},
    };
    for (const Setting& setting : kSettings) {
        LONG number = 0;
        char text[kSettingTextChars] = "";
        // Text settings fill the buffer and numbers fill the LONG. The unused one stays empty or 0
        // and is ignored by the setter.
        void* value = setting.kind == SETTING_TEXT ? static_cast<void*>(text) : static_cast<void*>(&number);
        if (FindSetting(file, setting.key, value, setting.kind))
            setting.apply(*this, number, text);
    }
    // If the base block is not read from the current position, the file is rewound and read once
    // more from its start.
    BOOL result = CWssMixer::LoadSettings(file);
    if (!result) {
        std::rewind(file);
        result = CWssMixer::LoadSettings(file);
    }
    return result;
}
