// Reading and writing the blocks of mixer settings files.

#include "settings/MixerSettingsFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mixer/Mixer.h"

namespace {

bool StartsWith(const char* line, const char* prefix) { return std::strncmp(line, prefix, std::strlen(prefix)) == 0; }

// Splits a line at spaces and tabs; runs of them count as one. The line end stays part of the
// last token, as the number readers stop before it anyway.
std::vector<char*> Tokens(char* line) {
    std::vector<char*> tokens;
    char* p = line;
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '\0')
            break;
        tokens.push_back(p);
        while (*p != '\0' && *p != ' ' && *p != '\t')
            ++p;
        if (*p != '\0')
            *p++ = '\0';
    }
    return tokens;
}

// Reads a number as "%i" does (leading white space, sign, decimal, 0x hexadecimal or 0 octal),
// or as "%X" with base 16, into a 32-bit value; false when no digits come or the number does not
// fit 32 bits (signed or unsigned).
bool ScanNumber(const char* text, int base, DWORD& value) {
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n' || *text == '\v' || *text == '\f')
        ++text;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text, &end, base);
    if (end == text || errno == ERANGE || v < INT32_MIN || v > static_cast<long long>(UINT32_MAX))
        return false;
    value = static_cast<DWORD>(v);
    return true;
}

bool IsValueKind(ValueKind kind) {
    ValueKind base = kind & ~VALUE_KIND_LISTTEXT;
    return base == VALUE_KIND_BOOLEAN || base == VALUE_KIND_SIGNED || base == VALUE_KIND_UNSIGNED;
}

}  // namespace

bool ReadSettingsLine(std::FILE* file, char (&buffer)[kSettingsLineChars + 1]) {
    if (file == nullptr || std::fgets(buffer, sizeof buffer, file) == nullptr) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

BOOL FindSetting(std::FILE* file, const char* key, void* value, int kind) {
    if (file == nullptr || key == nullptr || value == nullptr || (kind != SETTING_NUMBER && kind != SETTING_TEXT))
        return FALSE;
    char line[kSettingsLineChars + 1];
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            std::rewind(file);
        while (ReadSettingsLine(file, line)) {
            if (!StartsWith(line, key))
                continue;
            const char* rest = line + std::strlen(key);
            if (kind == SETTING_NUMBER) {
                DWORD number = 0;
                if (!ScanNumber(rest, 0, number))
                    return FALSE;
                *static_cast<LONG*>(value) = static_cast<LONG>(number);
            } else {
                char word[kSettingTextChars];
                if (std::sscanf(rest, "%511s", word) != 1)
                    return FALSE;
                std::memcpy(value, word, std::strlen(word) + 1);
            }
            return TRUE;
        }
    }
    return FALSE;
}

void WriteBlockLine(std::FILE* file, const char* title, const MIXERCAPSA& caps) {
    char name[sizeof caps.szPname + 1] = {};
    std::memcpy(name, caps.szPname, sizeof caps.szPname);
    std::fprintf(file, "%s: %s\t%i\t%i %i%s", title, name, static_cast<int>(caps.vDriverVersion),
                 static_cast<int>(caps.wMid), static_cast<int>(caps.wPid), kSettingsLineEnd);
}

BOOL SaveMixerBlock(CMixer& mixer, std::FILE* file) {
    if (file == nullptr)
        return FALSE;
    WriteBlockLine(file, "Begin settings", mixer.GetCaps());
    mixer.GetControlTable().ForEach([&](DWORD id, MixerControlRecord* record) {
        if (record == nullptr || (record->control.dwControlType & 0xF0000000u) == 0x10000000u ||
            !IsValueKind(record->kind) || record->Values() == nullptr)
            return;
        char line[512];
        char name[sizeof record->control.szName + 1] = {};
        std::memcpy(name, record->control.szName, sizeof record->control.szName);
        int used = std::snprintf(line, sizeof line, "%X\t%i\t", static_cast<unsigned>(record->control.dwControlID),
                                 static_cast<int>(record->itemCount));
        for (DWORD i = 0; i < record->itemCount && used >= 0 && used < static_cast<int>(sizeof line); ++i)
            used += std::snprintf(line + used, sizeof line - used, " %i", static_cast<int>(record->Values()[i]));
        if (used >= 0 && used < static_cast<int>(sizeof line))
            std::snprintf(line + used, sizeof line - used, "\t(%s)%s", name, kSettingsLineEnd);
        std::fputs(line, file);
        // Clients may register and unregister while they are called; the control table, which
        // this walk runs through, does not change.
        mixer.NotifyClients(id, 1);
    });
    WriteBlockLine(file, "End settings", mixer.GetCaps());
    return TRUE;
}

BOOL LoadMixerBlock(CMixer& mixer, std::FILE* file) {
    if (file == nullptr)
        return FALSE;
    if (std::feof(file))
        return TRUE;
    char line[kSettingsLineChars + 1];
    bool begun = false;
    while (ReadSettingsLine(file, line)) {
        if (StartsWith(line, "Begin settings")) {
            begun = true;
            break;
        }
    }
    if (!begun)
        return TRUE;
    while (ReadSettingsLine(file, line)) {
        if (StartsWith(line, "End settings"))
            break;
        std::vector<char*> tokens = Tokens(line);
        if (tokens.size() < 3)
            continue;
        DWORD id = 0;
        DWORD count = 0;
        if (!ScanNumber(tokens[0], 16, id) || !ScanNumber(tokens[1], 0, count))
            continue;
        MixerControlRecord* record = nullptr;
        if (!mixer.FindControl(id, &record) || record == nullptr || count != record->itemCount ||
            !IsValueKind(record->kind) || record->Values() == nullptr)
            continue;
        // Values fill positions 0, 1, ... until the tokens run out or one is not a number; the
        // rest of the buffer keeps what it held.
        for (DWORD i = 0; i < count && i + 2 < tokens.size(); ++i) {
            DWORD v = 0;
            if (!ScanNumber(tokens[i + 2], 0, v))
                break;
            record->Values()[i] = v;
        }
        mixer.SetDetails(record);
        mixer.NotifyClients(id, 1);
    }
    return TRUE;
}
