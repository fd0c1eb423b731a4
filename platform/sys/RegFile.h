#pragma once
// The registry as REGEDIT4 text, for inspection and for moving settings between stores:
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\Software\Quelmark\Panel]
//   "Name"="text with \\ and \""
//   "Count"=dword:0000000a
//   "Gains"=hex:01,02,ff
//   "Other"=hex(2):41,00
//   @="the default value"
//   "Gone"=-
//
//   [-HKEY_CURRENT_USER\Software\Old]
//
// Reading accepts LF and CR LF line ends, blank lines, ";" comments and hex data continued over
// lines with a trailing backslash. Text is written with LF line ends.

#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/Registry.h"
#include "platform/sys/RegistryStore.h"

namespace qm::sys {

struct RegFileValue {
    std::string name;  // "" is the key's default value (@)
    bool remove = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    friend bool operator==(const RegFileValue&, const RegFileValue&) = default;
};

struct RegFileSection {
    HKEY root = nullptr;
    std::string path;  // below the root; empty for the root itself
    bool remove = false;
    int line = 0;
    std::vector<RegFileValue> values;
    friend bool operator==(const RegFileSection& a, const RegFileSection& b) {
        return a.root == b.root && a.path == b.path && a.remove == b.remove && a.values == b.values;
    }
};

struct RegParseResult {
    bool ok = false;
    int line = 0;       // of the first error
    std::string error;  // "line N: what is wrong"
    std::vector<RegFileSection> sections;
};

// Parses REGEDIT4 text; on any error nothing but the error is returned.
RegParseResult ParseRegText(std::string_view text);

// Writes sections as REGEDIT4 text that ParseRegText reads back to the same sections.
std::string FormatRegText(const std::vector<RegFileSection>& sections);

// The long name of a root ("HKEY_LOCAL_MACHINE"), or nullptr.
const char* RootName(HKEY root);
// "HKLM", "HKEY_LOCAL_MACHINE", ... in any case, to a root handle; nullptr when unknown.
HKEY ParseRootName(std::string_view name);
// "HKLM\Software\X" to a root and the path below it; false when the root is unknown or the path
// has an empty or over-long key name.
bool ParseRootedPath(std::string_view text, HKEY* root, std::string* path);

// Exports the key at root\path and everything below it; root nullptr exports all five roots.
// A key or value name with a line break cannot be written in this format: the export then fails
// with ERROR_INVALID_DATA and error names it.
LSTATUS ExportRegistry(HKEY root, const std::string& path, std::string* text, std::string* error = nullptr);

// Parses text and applies it in one transaction: all of it, or, on a malformed file or a failed
// write, nothing. error receives the parse error or the reason the write failed.
LSTATUS ImportRegText(std::string_view text, std::string* error);

}  // namespace qm::sys
