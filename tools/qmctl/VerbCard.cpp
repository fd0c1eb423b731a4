// qmctl card: shows the card's own settings and changes them by name, through the card object.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "settings/CRegistryKey.h"
#include "tools/qmctl/CardTarget.h"
#include "tools/qmctl/Verb.h"

namespace qmctl {

namespace {

// A value checked against the setting before anything changes: a number or a name.
struct Value {
    // number carries choices, ranges and switches; text carries names and paths for the settings
    // that apply by name.
    long long number = 0;
    std::string text;
};

// One entry of the settings table, which both RunCard and Help read; the order of entries is the
// order of output.
struct Setting {
    const char* name;
    const char* values;  // what the setting takes, for the help and the error messages
    // show renders the setting from the card's current state and is present on every entry.
    std::function<std::string(CCardMixer&)> show;
    // Checks the text (throws UsageError) and returns what apply takes; null for read-only settings.
    std::function<Value(CCardMixer&, const std::string&)> parse;
    // apply gets only values that parse has accepted. It is null, like parse, on read-only
    // entries.
    std::function<void(CCardMixer&, const Value&)> apply;
};

std::string Number(long long n) { return std::to_string(n); }

// A choice among names, or its number.
Value Choice(const std::string& name, const std::string& text, const std::vector<const char*>& names) {
    for (size_t i = 0; i < names.size(); ++i)
        if (text == names[i] || text == std::to_string(i))
            return {static_cast<long long>(i), ""};
    std::string all;
    for (const char* n : names)
        all += std::string(all.empty() ? "" : ", ") + n;
    throw UsageError(name + ": '" + text + "' is not one of " + all);
}

Value Range(const std::string& name, const std::string& text, long long low, long long high) {
    // Both bounds are inclusive, and the text goes through ParseNumber, so hexadecimal such as
    // "0x1" is accepted too.
    long long n = ParseNumber(text, name);
    if (n < low || n > high)
        throw UsageError(name + ": " + text + " is outside " + std::to_string(low) + ".." + std::to_string(high));
    return {n, ""};
}

// Apart from the words on and off, the numbers 0 and 1 are accepted in any form ParseNumber reads.
Value Switch(const std::string& name, const std::string& text) {
    if (text == "on")
        return {1, ""};
    if (text == "off")
        return {0, ""};
    return Range(name, text, 0, 1);
}

std::string OnOff(DWORD v) { return v ? "on" : "off"; }

// The index of each name is the value handed to the matching setter.
const std::vector<const char*> kInputModes = {"off", "auto", "on"};
const std::vector<const char*> kOutputSources = {"off", "mix", "direct", "main"};
const std::vector<const char*> kAecModes = {"never", "auto", "always"};

// Speaker configurations by name: the low byte of the configuration.
struct Speakers {
    const char* name;
    DWORD code;
};
// Only the low byte of a configuration names the speakers.
constexpr Speakers kSpeakers[] = {{"headphones", 1}, {"mono", 2}, {"quad", 3}, {"stereo", 4}, {"surround", 5}, {"5.1", 6}};

// A low byte with no name is printed as a number, so 0x0107 shows as "7".
std::string SpeakerName(DWORD configuration) {
    for (const auto& s : kSpeakers)
        if ((configuration & 0xFF) == s.code)
            return s.name;
    return Number(configuration & 0xFF);
}

std::string List(int count, const std::function<const char*(int)>& at) {
    std::string all;
    for (int i = 0; i < count; ++i)
        all += std::string(i ? ", " : "") + at(i);
    return all;
}

std::string InputSignal(CCardMixer& card) {
    card.QuerySpdifInputStatus();
    DWORD s = card.m_spdifInputStatus;
    if (!(s & 1))
        return "none";
    std::string text = std::to_string(s >> 12) + " Hz";
    if (s & 0x10)
        text += ", copyright";
    if (s & 0x100)
        text += ", pre-emphasis";
    return text;
}

std::vector<Setting> Settings() {
    std::vector<Setting> s;
    // s is captured by reference and used only while Settings runs; name is a string literal
    // pointer, so the lambdas may keep it.
    auto simpleSwitch = [&](const char* name, std::function<DWORD(CCardMixer&)> get,
                            std::function<void(CCardMixer&, DWORD)> set) {
        s.push_back({name, "on|off", [get](CCardMixer& c) { return OnOff(get(c)); },
                     [name](CCardMixer&, const std::string& t) { return Switch(name, t); },
                     [set](CCardMixer& c, const Value& v) { set(c, static_cast<DWORD>(v.number)); }});
    };
    // std::min clamps an unexpected stored mode to the last name so .at never throws; a stored 5
    // shows as "on".
    s.push_back({"spdif-in-mode", "off|auto|on", [](CCardMixer& c) { return std::string(kInputModes.at(std::min<DWORD>(c.m_spdifInputMode, 2))); },
                 [](CCardMixer&, const std::string& t) { return Choice("spdif-in-mode", t, kInputModes); },
                 [](CCardMixer& c, const Value& v) { c.SetSpdifInputMode(static_cast<DWORD>(v.number)); }});
    // With a null parse, RunCard refuses any value given for this setting.
    s.push_back({"spdif-in-signal", "(read only)", InputSignal, nullptr, nullptr});
    s.push_back({"spdif-out-source", "off|mix|direct|main",
                 [](CCardMixer& c) { return std::string(kOutputSources.at(std::min<DWORD>(c.m_spdifOutputSource, 3))); },
                 [](CCardMixer&, const std::string& t) { return Choice("spdif-out-source", t, kOutputSources); },
                 [](CCardMixer& c, const Value& v) { c.SetSpdifOutputSource(static_cast<DWORD>(v.number)); }});
    simpleSwitch("spdif-copy", [](CCardMixer& c) { return c.GetSpdifCopyPermission(); },
                 [](CCardMixer& c, DWORD v) { c.SetSpdifCopyPermission(v); });
    simpleSwitch("spdif-preemphasis", [](CCardMixer& c) { return c.m_spdifPreemphasis; },
                 [](CCardMixer& c, DWORD v) { c.SetSpdifPreemphasis(v); });
    s.push_back({"aec", "never|auto|always", [](CCardMixer& c) { return std::string(kAecModes.at(std::min<DWORD>(c.m_aecMode, 2))); },
                 [](CCardMixer&, const std::string& t) { return Choice("aec", t, kAecModes); },
                 [](CCardMixer& c, const Value& v) { c.SetAecMode(static_cast<DWORD>(v.number)); }});
    s.push_back({"voices-hw", "0 or the hardware range (see the value)",
                 [](CCardMixer& c) {
                     return Number(c.m_hwVoiceLimit) + " (" + Number(c.m_hwVoiceMin) + ".." + Number(c.m_hwVoiceMax) + ")";
                 },
                 [](CCardMixer&, const std::string& t) { return Range("voices-hw", t, 0, 0xFFFF); },
                 [](CCardMixer& c, const Value& v) { c.SetHwVoiceLimit(static_cast<DWORD>(v.number)); }});
    s.push_back({"voices-sw", "0, 976 or the software range (see the value)",
                 [](CCardMixer& c) {
                     return Number(c.m_swVoiceLimit) + " (" + Number(c.m_swVoiceMin) + ".." + Number(c.m_swVoiceMax) + ")";
                 },
                 [](CCardMixer&, const std::string& t) { return Range("voices-sw", t, 0, 0xFFFF); },
                 [](CCardMixer& c, const Value& v) { c.SetSwVoiceLimit(static_cast<DWORD>(v.number)); }});
    s.push_back({"voice-allocation", "0|1", [](CCardMixer& c) { return Number(c.m_voiceAllocation); },
                 [](CCardMixer&, const std::string& t) { return Range("voice-allocation", t, 0, 1); },
                 [](CCardMixer& c, const Value& v) { c.SetVoiceAllocation(static_cast<DWORD>(v.number)); }});
    simpleSwitch("sample-set-resident", [](CCardMixer& c) { return c.m_setResident; },
                 [](CCardMixer& c, DWORD v) { c.SetSetResident(v); });
    s.push_back({"sample-set", "default|PATH",
                 [](CCardMixer& c) { return c.m_useDefaultSet || !c.m_customSetFile[0] ? std::string("default") : std::string(c.m_customSetFile); },
                 [](CCardMixer&, const std::string& t) {
                     if (t.empty() || t.size() > 255)
                         throw UsageError("sample-set: a path of 1 to 255 characters, or 'default'");
                     return Value{0, t};
                 },
                 [](CCardMixer& c, const Value& v) {
                     // Any text other than "default" is stored as the custom file first, and only
                     // then is the default flag cleared.
                     if (v.text == "default") {
                         c.SetUseDefaultSet(1);
                     } else {
                         c.SetCustomSetFile(v.text.c_str());
                         c.SetUseDefaultSet(0);
                     }
                 }});
    simpleSwitch("spatial-3d", [](CCardMixer& c) { return c.m_spatial3D; }, [](CCardMixer& c, DWORD v) { c.SetSpatial3D(v); });
    simpleSwitch("stereo-expansion", [](CCardMixer& c) { return c.m_stereoExpansion; },
                 [](CCardMixer& c, DWORD v) { c.SetStereoExpansion(v); });
    simpleSwitch("reverb", [](CCardMixer& c) { return c.m_reverb; }, [](CCardMixer& c, DWORD v) { c.SetReverb(v); });
    simpleSwitch("mp3-acceleration", [](CCardMixer& c) { return c.m_mp3Acceleration; },
                 [](CCardMixer& c, DWORD v) { c.SetMp3Acceleration(v); });
    simpleSwitch("nearfx", [](CCardMixer& c) { return c.m_nearFx; }, [](CCardMixer& c, DWORD v) { c.SetNearFx(v); });
    simpleSwitch("splash", [](CCardMixer& c) { return c.m_splashScreen; }, [](CCardMixer& c, DWORD v) { c.SetSplashScreen(v); });
    // Speakers are matched by name only, not by number. Apply keeps bits 16 to 23 of the current
    // configuration and puts the chosen code in the low byte, so a current 0x00030005 with "quad"
    // becomes 0x00030003.
    s.push_back({"speakers", "headphones|mono|quad|stereo|surround|5.1",
                 [](CCardMixer& c) { return SpeakerName(c.m_speakerConfig[1]); },
                 [](CCardMixer&, const std::string& t) {
                     for (const auto& sp : kSpeakers)
                         if (t == sp.name)
                             return Value{static_cast<long long>(sp.code), ""};
                     throw UsageError("speakers: '" + t + "' is not one of headphones, mono, quad, stereo, surround, 5.1");
                 },
                 [](CCardMixer& c, const Value& v) {
                     // The geometry of the current configuration stays.
                     c.SetSpeakerConfiguration((c.m_speakerConfig[1] & 0x00FF0000u) | static_cast<DWORD>(v.number));
                 }});
    simpleSwitch("eq", [](CCardMixer& c) { return c.IsEqEnabled(); }, [](CCardMixer& c, DWORD v) { c.SetEqEnabled(v); });
    simpleSwitch("eq-peak-meters", [](CCardMixer& c) { return c.GetEqPeakMeters(); },
                 [](CCardMixer& c, DWORD v) { c.SetEqPeakMeters(v); });
    s.push_back({"eq-preset", "a preset name (see the value)",
                 [](CCardMixer& c) {
                     return c.m_presetName + " (presets: " + List(c.GetPresetCount(), [&](int i) { return c.GetPresetName(i); }) + ")";
                 },
                 [](CCardMixer& c, const std::string& t) {
                     for (int i = 0; i < c.GetPresetCount(); ++i)
                         if (t == c.GetPresetName(i))
                             return Value{0, t};
                     throw UsageError("eq-preset: no preset named '" + t + "'");
                 },
                 [](CCardMixer& c, const Value& v) { c.LoadPreset(v.text.c_str(), TRUE); }});
    // Entries that only act show "-", since they have no state of their own.
    s.push_back({"eq-save-preset", "NAME (saves the current bands under it)", [](CCardMixer&) { return std::string("-"); },
                 [](CCardMixer&, const std::string& t) {
                     // The name must be 1 to 99 characters, must not contain a backslash and must
                     // not be the reserved CurrentSet.
                     if (t.empty() || t.size() > 99 || t.find('\\') != std::string::npos || t == "CurrentSet")
                         throw UsageError("eq-save-preset: a name of 1 to 99 characters without '\\', not CurrentSet");
                     return Value{0, t};
                 },
                 [](CCardMixer& c, const Value& v) { c.SavePreset(v.text.c_str()); }});
    s.push_back({"eq-delete-preset", "a preset name (not the last one)", [](CCardMixer&) { return std::string("-"); },
                 [](CCardMixer& c, const std::string& t) {
                     bool known = false;
                     for (int i = 0; i < c.GetPresetCount(); ++i)
                         known = known || t == c.GetPresetName(i);
                     if (!known)
                         throw UsageError("eq-delete-preset: no preset named '" + t + "'");
                     // At least two presets must exist, so the last one always remains.
                     if (c.GetPresetCount() < 2)
                         throw UsageError("eq-delete-preset: the last preset cannot be deleted");
                     return Value{0, t};
                 },
                 [](CCardMixer& c, const Value& v) { c.DeletePreset(v.text.c_str()); }});
    for (int band = 0; band < 10; ++band) {
        // The names are static so the pointers kept in each Setting stay valid after Settings
        // returns.
        static const char* names[] = {"eq-band-0", "eq-band-1", "eq-band-2", "eq-band-3", "eq-band-4",
                                      "eq-band-5", "eq-band-6", "eq-band-7", "eq-band-8", "eq-band-9"};
        const char* name = names[band];
        s.push_back({name, "gain in dB, -10..10", [band](CCardMixer& c) { return Number(c.GetBandGain(band)); },
                     [band, name](CCardMixer& c, const std::string& t) {
                         // Ten entries always exist, but a band at or past the card's band count
                         // is refused when its value is parsed.
                         if (static_cast<DWORD>(band) >= c.m_bandCount)
                             throw UsageError(std::string(name) + ": the equalizer has " + Number(c.m_bandCount) + " bands");
                         return Range(name, t, -10, 10);
                     },
                     [band](CCardMixer& c, const Value& v) { c.SetBandGain(band, static_cast<int>(v.number)); }});
    }
    s.push_back({"scheme", "a positioning scheme name (see the value)",
                 [](CCardMixer& c) {
                     return c.m_schemeName + " (schemes: " + List(c.GetSchemeCount(), [&](int i) { return c.GetSchemeName(i); }) + ")";
                 },
                 [](CCardMixer& c, const std::string& t) {
                     for (int i = 0; i < c.GetSchemeCount(); ++i)
                         if (t == c.GetSchemeName(i))
                             return Value{0, t};
                     throw UsageError("scheme: no scheme named '" + t + "'");
                 },
                 [](CCardMixer& c, const Value& v) {
                     // As the Sources page does: load the scheme, then send every source's place.
                     BYTE balance[19], fader[19];
                     // The scheme fills 19 balance and fader values, and each is then sent as the
                     // position of the source with that index.
                     c.LoadScheme(balance, fader, 19, v.text.c_str());
                     for (int i = 0; i < 19; ++i)
                         c.SendSourcePosition(i, balance[i], fader[i]);
                 }});
    s.push_back({"scheme-delete", "a scheme name", [](CCardMixer&) { return std::string("-"); },
                 [](CCardMixer& c, const std::string& t) {
                     for (int i = 0; i < c.GetSchemeCount(); ++i)
                         if (t == c.GetSchemeName(i))
                             return Value{0, t};
                     throw UsageError("scheme-delete: no scheme named '" + t + "'");
                 },
                 [](CCardMixer& c, const Value& v) { c.DeleteScheme(v.text.c_str()); }});
    simpleSwitch("hotkeys", [](CCardMixer& c) { return c.GetGlobalHotKeys(); },
                 [](CCardMixer& c, DWORD v) { c.SetGlobalHotKeys(v); });
    return s;
}

// Names are matched exactly, with case.
const Setting* FindSettingByName(const std::vector<Setting>& settings, const std::string& name) {
    for (const auto& s : settings)
        if (name == s.name)
            return &s;
    return nullptr;
}

int RunCard(const Args& args) {
    const std::vector<Setting> settings = Settings();
    std::vector<const Setting*> named;
    // Names sit at even positions and are all looked up before the card is opened, so an unknown
    // name fails without touching the card.
    for (size_t i = 0; i < args.size(); i += 2) {
        const Setting* s = FindSettingByName(settings, args[i]);
        if (s == nullptr)
            throw UsageError("unknown setting '" + args[i] + "' (see qmctl card --help)");
        // A read-only setting is refused only when a value follows it; on its own it is shown.
        if (i + 1 < args.size() && !s->parse)
            throw UsageError(args[i] + " cannot be changed");
        named.push_back(s);
    }
    // A single argument means show one setting, so only counts above one must be even. For "reverb
    // on eq" the error names "eq".
    if (args.size() > 1 && args.size() % 2 != 0)
        throw UsageError("expected NAME VALUE pairs; '" + args.back() + "' has no value");

    CCardMixer card;
    // The card is opened before parsing because several parsers read its presets, schemes or band
    // count.
    OpenCard(card);
    // The card object does not load the pre-emphasis bit; start from the stored one so that the
    // tool shows, and changes, what the driver was last given.
    CRegistryKey key;
    key.SetRoot(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\vizozez\\DA461z\\Algorithms\\SPDIF\\OUT");
    DWORD preemphasis = 0;
    // The stored bit replaces the card's value only when the query succeeds, and any nonzero value
    // becomes 1.
    if (key.QueryValue("PreemphasisOn", &preemphasis, sizeof preemphasis))
        card.m_spdifPreemphasis = preemphasis ? 1 : 0;

    if (args.size() <= 1) {
        for (const auto& s : settings) {
            // With no arguments every setting is shown; with one, only the setting it names.
            if (!named.empty() && named[0] != &s)
                continue;
            std::printf("%-20s %s\n", s.name, s.show(card).c_str());
        }
        return 0;
    }
    // Every value is checked before the first one is applied.
    std::vector<Value> values;
    // Value i belongs to argument 2*i+1. A throw from any parse comes before the first apply, so
    // the card is left unchanged.
    for (size_t i = 0; i < named.size(); ++i)
        values.push_back(named[i]->parse(card, args[2 * i + 1]));
    for (size_t i = 0; i < named.size(); ++i)
        named[i]->apply(card, values[i]);
    return 0;
}

std::string Help() {
    std::string help =
        "usage: qmctl card                    show every card setting\n"
        "       qmctl card NAME               show one\n"
        "       qmctl card NAME VALUE ...     change settings (all are checked before any changes)\n"
        "\n"
        "The card's own settings, kept by the card object in the driver's registry keys and sent to\n"
        "the driver as the panel does. Settings:\n";
    for (const auto& s : Settings()) {
        char line[160];
        // Lines longer than 160 bytes are cut short by snprintf.
        std::snprintf(line, sizeof line, "  %-20s %s\n", s.name, s.values);
        help += line;
    }
    return help;
}

// kHelp is built during static initialization. It is defined above kCardVerb, so within this file
// it is initialized first and its c_str() is valid when kCardVerb is built.
const std::string kHelp = Help();

}  // namespace

// extern gives this const object external linkage, which a namespace-scope const would otherwise
// lack.
extern const Verb kCardVerb = {
    "card",
    "[NAME [VALUE]...]   show or change the card settings (S/PDIF, voices, 3D, equalizer, ...)",
    kHelp.c_str(),
    RunCard,
};

}  // namespace qmctl
