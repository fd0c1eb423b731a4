/*
 * Parses fault lists into a MixerFaults value and answers the simulated mixer's questions against
 * it. Items are split on commas, then into a kind and an argument at the first colon; kinds other
 * than na, mmfail and disabled are skipped. One process-wide copy is guarded by g_mutex. The first
 * CurrentMixerFaults call loads it from the environment. SetMixerFaults and ClearMixerFaults
 * replace it and mark it loaded, so the environment is not read after that.
 */
#include "sim/mixer/MixerFaults.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace qm::sim {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return s;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// A whole 32-bit number, decimal or 0x hex; nothing else may follow.
std::optional<DWORD> ParseId(std::string_view s) {
    int base = 10;
    // "0x" alone has size 2, so it stays base 10; from_chars then stops after the "0" and the
    // trailing "x" rejects it.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    if (s.empty()) {
        return std::nullopt;
    }
    DWORD value = 0;
    // from_chars takes no sign or spaces here and reports values above 0xFFFFFFFF as out of range,
    // so "-1" and "0x100000000" both fail.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (ec != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<MixerCall> ParseCall(std::string_view s) {
    static const std::pair<const char*, MixerCall> kCalls[] = {
        {"mixerGetNumDevs", MixerCall::GetNumDevs},
        {"mixerGetDevCaps", MixerCall::GetDevCaps},
        {"mixerOpen", MixerCall::Open},
        {"mixerClose", MixerCall::Close},
        {"mixerGetLineInfo", MixerCall::GetLineInfo},
        {"mixerGetLineControls", MixerCall::GetLineControls},
        {"mixerGetControlDetails", MixerCall::GetControlDetails},
        {"mixerSetControlDetails", MixerCall::SetControlDetails},
    };
    for (const auto& [name, call] : kCalls) {
        std::string_view n(name);
        // Accepts the exact name or the name plus one A or a, both in any case: "MIXEROPENA"
        // matches mixerOpen, but "mixerOpenW" matches nothing.
        if (EqualNoCase(s, n) || (s.size() == n.size() + 1 && (s.back() == 'A' || s.back() == 'a') &&
                                  EqualNoCase(s.substr(0, n.size()), n))) {
            return call;
        }
    }
    return std::nullopt;
}

std::mutex g_mutex;
MixerFaults g_faults;
bool g_loaded = false;

// Caller holds g_mutex. g_loaded is set before parsing, so a missing or malformed variable is
// looked at, and reported, only once.
void LoadFromEnvironmentLocked() {
    if (g_loaded) {
        return;
    }
    g_loaded = true;
    const char* text = std::getenv("QM_SIM_FAULTS");
    if (text == nullptr) {
        return;
    }
    std::string error;
    MixerFaults parsed;
    if (!ParseMixerFaults(text, &parsed, &error)) {
        std::fprintf(stderr, "QM_SIM_FAULTS: %s; mixer faults ignored\n", error.c_str());
        return;
    }
    g_faults = std::move(parsed);
}

}  // namespace

bool MixerFaults::LineIsNa(DWORD lineId, std::string_view shortName, std::string_view name) const {
    for (const NaLine& na : naLines) {
        // An entry with a line id matches on the id alone and ignores names; a name entry matches
        // either the short or the full name, in any case.
        if (na.lineId ? *na.lineId == lineId : (EqualNoCase(na.name, shortName) || EqualNoCase(na.name, name))) {
            return true;
        }
    }
    return false;
}

bool MixerFaults::CallFails(MixerCall call, std::optional<DWORD> id) const {
    for (const Failure& f : failures) {
        // A failure without an id matches every call of that kind; one with an id matches only
        // when the caller passes that same id, never a call made without one.
        if (f.call == call && (!f.id || (id && *f.id == *id))) {
            return true;
        }
    }
    return false;
}

bool MixerFaults::ControlIsDisabled(DWORD controlId) const {
    return std::find(disabledControls.begin(), disabledControls.end(), controlId) != disabledControls.end();
}

bool ParseMixerFaults(std::string_view text, MixerFaults* faults, std::string* error) {
    // Writes "item": why into error when one is given and returns false, so each check can return
    // its result directly.
    auto fail = [error](std::string_view item, const char* why) {
        if (error != nullptr) {
            error->assign(1, '"');
            error->append(item);
            error->append("\": ");
            error->append(why);
        }
        return false;
    };
    // Items collect in this local copy, which replaces *faults only after every item has parsed,
    // so one bad item leaves the caller's faults unchanged.
    MixerFaults parsed;
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view item = Trim(text.substr(0, comma));
        // Empty items, as from "na:1,,disabled:2" or a trailing comma, are skipped below.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (item.empty()) {
            continue;
        }
        size_t colon = item.find(':');
        // Without a colon the whole item is the kind and the argument is empty, so a bare "na",
        // "mmfail" or "disabled" is rejected below.
        std::string_view kind = colon == std::string_view::npos ? item : Trim(item.substr(0, colon));
        std::string_view arg = colon == std::string_view::npos ? std::string_view() : Trim(item.substr(colon + 1));
        if (EqualNoCase(kind, "na")) {
            if (arg.empty()) {
                return fail(item, "na needs a line id or name");
            }
            MixerFaults::NaLine na;
            if (std::optional<DWORD> id = ParseId(arg); id && std::isdigit(static_cast<unsigned char>(arg[0]))) {
                na.lineId = id;
            } else {
                na.name = std::string(arg);
            }
            parsed.naLines.push_back(std::move(na));
        } else if (EqualNoCase(kind, "mmfail")) {
            size_t at = arg.find('@');
            std::optional<MixerCall> call = ParseCall(Trim(arg.substr(0, at)));
            if (!call) {
                return fail(item, "unknown mixer function");
            }
            MixerFaults::Failure failure{*call, std::nullopt};
            if (at != std::string_view::npos) {
                failure.id = ParseId(Trim(arg.substr(at + 1)));
                if (!failure.id) {
                    return fail(item, "malformed id after @");
                }
            }
            parsed.failures.push_back(failure);
        } else if (EqualNoCase(kind, "disabled")) {
            std::optional<DWORD> id = ParseId(arg);
            if (!id) {
                return fail(item, "disabled needs a control id");
            }
            parsed.disabledControls.push_back(*id);
        }
        // Any other kind belongs to the simulated driver.
    }
    *faults = std::move(parsed);
    return true;
}

const MixerFaults& CurrentMixerFaults() {
    std::lock_guard lock(g_mutex);
    LoadFromEnvironmentLocked();
    return g_faults;
}

bool SetMixerFaults(std::string_view text, std::string* error) {
    MixerFaults parsed;
    std::string message;
    // Parsing happens before the lock is taken, so a malformed text leaves both the faults and the
    // loaded flag untouched.
    if (!ParseMixerFaults(text, &parsed, &message)) {
        if (error) *error = message;
        return false;
    }
    std::lock_guard lock(g_mutex);
    // Marks the environment as read, so a later CurrentMixerFaults call cannot overwrite these
    // faults with QM_SIM_FAULTS; ClearMixerFaults does the same.
    g_loaded = true;
    g_faults = std::move(parsed);
    return true;
}

void ClearMixerFaults() {
    std::lock_guard lock(g_mutex);
    g_loaded = true;
    g_faults = MixerFaults();
}

}  // namespace qm::sim
