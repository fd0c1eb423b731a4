// qmctl reg: read, change, export and import the registry store.

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "platform/sys/RegFile.h"
#include "platform/sys/Registry.h"
#include "platform/sys/RegistryStore.h"
#include "tools/qmctl/Verb.h"

namespace qmctl {

namespace {

using qm::sys::ParseRootedPath;

// A parsed key argument. The default object has a null root and an empty path, which Export passes
// on as-is when no key was given.
struct KeyArg {
    HKEY root = nullptr;
    std::string path;
    // The text exactly as typed, so messages echo the user's spelling rather than the long root
    // name.
    std::string shown;  // as the user wrote it, for messages
};

KeyArg ParseKey(const std::string& text) {
    KeyArg key;
    key.shown = text;
    // ParseRootedPath splits the text into the root handle and the path below it; any failure
    // becomes one usage error listing the accepted roots.
    if (!ParseRootedPath(text, &key.root, &key.path))
        throw UsageError("'" + text + "' is not a key path (ROOT\\path, ROOT one of HKLM, HKCU, HKCR, HKU, HKCC)");
    return key;
}

bool LooksLikeKey(const std::string& text) {
    // Only the part before the first backslash is checked. With no backslash, find returns npos
    // and substr takes the whole text, so a bare "HKCU" counts as a key. Export relies on this to
    // tell a key from a file name.
    return qm::sys::ParseRootName(std::string_view(text).substr(0, text.find('\\'))) != nullptr;
}

// "@" and "" name the key's default value.
const char* ValueName(const std::string& name) { return name == "@" ? "" : name.c_str(); }

// Fails with a clear message when the store file cannot be used (the store has said why).
void RequireStore() {
    // Called after argument parsing but before any registry call, so bad arguments are reported
    // without touching the store.
    if (!qm::sys::RegistryStore::Instance().Usable())
        throw UsageError("the registry store " + qm::sys::RegistryStore::Instance().Path() + " cannot be used");
}

// Owns an opened key handle. The constructor throws on every failure, so get() always returns an
// open handle, and copies are deleted so the handle is closed exactly once. It opens with
// KEY_ALL_ACCESS even when it is only read.
class OpenedKey {
public:
    explicit OpenedKey(const KeyArg& key) {
        LSTATUS status = RegOpenKeyExA(key.root, key.path.c_str(), 0, KEY_ALL_ACCESS, &key_);
        if (status == ERROR_FILE_NOT_FOUND)
            throw UsageError("no key " + key.shown);
        if (status != ERROR_SUCCESS)
            throw UsageError("cannot open " + key.shown + " (error " + std::to_string(status) + ")");
    }
    ~OpenedKey() { RegCloseKey(key_); }
    OpenedKey(const OpenedKey&) = delete;
    OpenedKey& operator=(const OpenedKey&) = delete;
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// Writes two lowercase hex digits per byte; buf holds the two digits plus the NUL. For example,
// {0x01, 0xff} with ' ' gives "01 ff", and empty data gives an empty string.
std::string HexBytes(const std::vector<BYTE>& data, char separator) {
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i)
            out.push_back(separator);
        std::snprintf(buf, sizeof buf, "%02x", data[i]);
        out.append(buf);
    }
    return out;
}

// One value as "TYPE VALUE": sz text, dword decimal (and hex), binary bytes, other types raw.
std::string ShowValue(DWORD type, const std::vector<BYTE>& data) {
    // Only one trailing NUL is dropped, so text stored without a terminator is shown whole.
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::string text(data.begin(), data.end());
        if (!text.empty() && text.back() == '\0')
            text.pop_back();
        return (type == REG_SZ ? "sz " : "expand_sz ") + text;
    }
    if (type == REG_DWORD && data.size() == 4) {
        // The bytes are read little-endian: 78 56 34 12 gives 0x12345678, printed as "dword
        // 305419896 (0x12345678)". A dword whose data is not exactly 4 bytes falls through to the
        // generic form.
        DWORD v = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<DWORD>(data[3]) << 24);
        char buf[48];
        std::snprintf(buf, sizeof buf, "dword %u (0x%08x)", v, v);
        return buf;
    }
    if (type == REG_BINARY)
        return "binary " + HexBytes(data, ' ');
    // Other types print their number and raw bytes, so REG_MULTI_SZ (7) shows as "type7 ...".
    return "type" + std::to_string(type) + " " + HexBytes(data, ' ');
}

// Separators are dropped across all the arguments, which are then joined, so a byte may span
// arguments: "01,0" and "2 ff" give the digits 0102ff, which become {1, 2, 255}. An empty argument
// gives no bytes.
std::vector<BYTE> ParseBinary(const std::vector<std::string>& parts) {
    std::string digits;
    for (const auto& part : parts) {
        for (char c : part) {
            if (c == ',' || c == ' ' || c == ':')
                continue;
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                throw UsageError(std::string("binary data: '") + c + "' is not a hex digit");
            digits.push_back(c);
        }
    }
    if (digits.size() % 2)
        throw UsageError("binary data: an odd number of hex digits (give two per byte)");
    std::vector<BYTE> out;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        out.push_back(static_cast<BYTE>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// args[0] is the sub-command itself, so the key is args[1] and the value name is args[2].
int Get(const Args& args) {
    if (args.size() < 2 || args.size() > 3)
        throw UsageError("get needs ROOT\\path and at most one value name");
    KeyArg key = ParseKey(args[1]);
    RequireStore();
    OpenedKey opened(key);
    if (args.size() == 3) {
        const char* name = ValueName(args[2]);
        DWORD type = 0, size = 0;
        // The first call only learns the type and size. The second fills the buffer, and size is
        // updated to what it actually wrote; the resize below keeps exactly that.
        LSTATUS status = RegQueryValueExA(opened.get(), name, nullptr, &type, nullptr, &size);
        std::vector<BYTE> data(size);
        if (status == ERROR_SUCCESS)
            status = RegQueryValueExA(opened.get(), name, nullptr, &type, data.data(), &size);
        if (status == ERROR_FILE_NOT_FOUND)
            throw UsageError("no value '" + args[2] + "' in " + key.shown);
        if (status != ERROR_SUCCESS)
            throw UsageError("cannot read '" + args[2] + "' (error " + std::to_string(status) + ")");
        data.resize(size);
        // The value alone, so scripts can read it: a dword in decimal only.
        std::string shown = ShowValue(type, data);
        // The "TYPE " word is cut off. A dword also loses its hex part, so "dword 5 (0x00000005)"
        // becomes "5", while sz text keeps any spaces of its own.
        shown = shown.substr(shown.find(' ') + 1);
        if (type == REG_DWORD && data.size() == 4)
            shown = shown.substr(0, shown.find(' '));
        std::printf("%s\n", shown.c_str());
        return 0;
    }
    // Each value takes two calls: the first learns its type and size, the second reads its data.
    // nameSize is reset between them because the first call overwrote it with the name's length.
    // An empty name is the default value, shown as "@".
    for (DWORD i = 0;; ++i) {
        char name[16384];
        DWORD nameSize = sizeof name, type = 0, size = 0;
        LSTATUS status = RegEnumValueA(opened.get(), i, name, &nameSize, nullptr, &type, nullptr, &size);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS)
            throw UsageError("cannot list values (error " + std::to_string(status) + ")");
        std::vector<BYTE> data(size);
        nameSize = sizeof name;
        // A failure on the second call means the value changed between the two calls, so it is
        // reported as a changed key.
        if (RegEnumValueA(opened.get(), i, name, &nameSize, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            throw UsageError("the key changed while it was listed");
        data.resize(size);
        std::printf("%s\t%s\n", *name ? name : "@", ShowValue(type, data).c_str());
    }
    // Subkeys are listed after all the values, each ending in a backslash. Any error, including a
    // name longer than the buffer, simply ends the list.
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameSize = sizeof name;
        if (RegEnumKeyExA(opened.get(), i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        std::printf("%s\\\n", name);
    }
    return 0;
}

// The value is parsed and encoded before RequireStore and before any key is created, so a
// malformed value changes nothing.
int Set(const Args& args) {
    if (args.size() < 4)
        throw UsageError("set needs ROOT\\path NAME TYPE VALUE");
    KeyArg key = ParseKey(args[1]);
    const std::string& type = args[3];
    std::vector<BYTE> data;
    DWORD regType;
    std::vector<std::string> rest(args.begin() + 4, args.end());
    if (type == "sz") {
        if (rest.size() != 1)
            throw UsageError("sz takes exactly one text (quote it)");
        regType = REG_SZ;
        data.assign(rest[0].begin(), rest[0].end());
        // Stored with its terminating NUL; ShowValue drops it again when the value is read.
        data.push_back(0);
    } else if (type == "dword") {
        if (rest.size() != 1)
            throw UsageError("dword takes exactly one number");
        long long v = ParseNumber(rest[0], "dword value");
        // The accepted range is -2^31 to 2^32-1. Negative numbers are stored as two's complement,
        // so -1 is written as ff ff ff ff and reads back as 4294967295.
        if (v < -2147483648LL || v > 0xFFFFFFFFLL)
            throw UsageError("dword value " + rest[0] + " does not fit in 32 bits");
        auto d = static_cast<DWORD>(v);
        regType = REG_DWORD;
        data = {static_cast<BYTE>(d), static_cast<BYTE>(d >> 8), static_cast<BYTE>(d >> 16),
                static_cast<BYTE>(d >> 24)};
    } else if (type == "binary") {
        if (rest.empty())
            throw UsageError("binary needs hex bytes (\"\" for none)");
        regType = REG_BINARY;
        data = ParseBinary(rest);
    } else {
        throw UsageError("unknown type '" + type + "' (sz, dword or binary)");
    }
    RequireStore();
    HKEY opened = nullptr;
    // RegCreateKeyExA opens the key if it exists and creates it otherwise.
    LSTATUS status = RegCreateKeyExA(key.root, key.path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                     nullptr, &opened, nullptr);
    if (status != ERROR_SUCCESS)
        throw UsageError("cannot create " + key.shown + " (error " + std::to_string(status) + ")");
    status = RegSetValueExA(opened, ValueName(args[2]), 0, regType, data.data(), static_cast<DWORD>(data.size()));
    // The handle is closed before the write status is checked, so it is released on the error path
    // too.
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS)
        throw UsageError("cannot write '" + args[2] + "' (error " + std::to_string(status) + ")");
    return 0;
}

int Delete(const Args& args) {
    if (args.size() < 2 || args.size() > 3)
        throw UsageError("delete needs ROOT\\path and at most one value name");
    KeyArg key = ParseKey(args[1]);
    // Deleting a whole root is refused, but deleting a value directly under a root is allowed.
    if (args.size() == 2 && key.path.empty())
        throw UsageError("a root key cannot be deleted");
    RequireStore();
    if (args.size() == 3) {
        OpenedKey opened(key);
        LSTATUS status = RegDeleteValueA(opened.get(), ValueName(args[2]));
        if (status == ERROR_FILE_NOT_FOUND)
            throw UsageError("no value '" + args[2] + "' in " + key.shown);
        if (status != ERROR_SUCCESS)
            throw UsageError("cannot delete '" + args[2] + "' (error " + std::to_string(status) + ")");
        return 0;
    }
    // SHDeleteKeyA removes the key together with all its subkeys and values.
    LSTATUS status = SHDeleteKeyA(key.root, key.path.c_str());
    if (status == ERROR_FILE_NOT_FOUND)
        throw UsageError("no key " + key.shown);
    if (status != ERROR_SUCCESS)
        throw UsageError("cannot delete " + key.shown + " (error " + std::to_string(status) + ")");
    return 0;
}

// The arguments are an optional key, then an optional file. The first argument counts as the key
// only when its root part names a root; otherwise it is taken as the file. No file, or "-", means
// standard output.
int Export(const Args& args) {
    std::size_t i = 1;
    KeyArg key;
    if (i < args.size() && LooksLikeKey(args[i]))
        key = ParseKey(args[i++]);
    std::string file;
    if (i < args.size())
        file = args[i++];
    if (i < args.size())
        throw UsageError("export takes at most ROOT\\path and FILE");
    RequireStore();
    std::string text, problem;
    LSTATUS status = qm::sys::ExportRegistry(key.root, key.path, &text, &problem);
    if (status == ERROR_FILE_NOT_FOUND)
        throw UsageError("no key " + key.shown);
    // ERROR_INVALID_DATA carries a reason in problem, which is shown instead of an error number.
    if (status == ERROR_INVALID_DATA)
        throw UsageError("cannot export: " + problem);
    if (status != ERROR_SUCCESS)
        throw UsageError("cannot read the registry (error " + std::to_string(status) + ")");
    if (file.empty() || file == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out)
        throw UsageError("cannot write " + file + ": " + std::strerror(errno));
    // The result of fclose is checked as well as that of fwrite, because buffered data can fail to
    // flush on close. fclose still runs after a short write, so the file is never left open.
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    ok = std::fclose(out) == 0 && ok;
    if (!ok)
        throw UsageError("cannot write " + file + ": " + std::strerror(errno));
    return 0;
}

int Import(const Args& args) {
    if (args.size() != 2)
        throw UsageError("import needs one FILE (- for standard input)");
    std::string text;
    // The whole input is read before RequireStore and before ImportRegText, so the store is
    // touched only once the text is complete.
    if (args[1] == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(args[1], std::ios::binary);
        if (!in)
            throw UsageError("cannot read " + args[1] + ": " + std::strerror(errno));
        std::ostringstream buf;
        buf << in.rdbuf();
        text = buf.str();
    }
    RequireStore();
    std::string error;
    // ImportRegText is given the whole text at once, and its error message is prefixed with the
    // file name as typed, or "-".
    if (qm::sys::ImportRegText(text, &error) != ERROR_SUCCESS)
        throw UsageError(args[1] + ": " + error);
    return 0;
}

// The whole argument list, sub-command included, is passed to each handler, which therefore reads
// its own arguments from index 1.
int Run(const Args& args) {
    if (args.empty())
        throw UsageError("missing sub-command (get, set, delete, export or import; see qmctl reg --help)");
    const std::string& sub = args[0];
    if (sub == "get")
        return Get(args);
    if (sub == "set")
        return Set(args);
    if (sub == "delete")
        return Delete(args);
    if (sub == "export")
        return Export(args);
    if (sub == "import")
        return Import(args);
    throw UsageError("unknown sub-command '" + sub + "' (get, set, delete, export or import)");
}

}  // namespace

extern const Verb kRegVerb = {
    "reg",
    "get|set|delete|export|import   read and change the registry store",
    "usage: qmctl reg get ROOT\\path [NAME]\n"
    "       qmctl reg set ROOT\\path NAME sz|dword|binary VALUE\n"
    "       qmctl reg delete ROOT\\path [NAME]\n"
    "       qmctl reg export [ROOT\\path] [FILE]\n"
    "       qmctl reg import FILE\n"
    "\n"
    "ROOT is HKLM, HKCU, HKCR, HKU or HKCC (or the long HKEY_... names). NAME @ is the key's\n"
    "default value.\n"
    "\n"
    "  get      with NAME, print that value; without, list the key's values (NAME, TYPE, VALUE)\n"
    "           and then its subkeys (ending in \\)\n"
    "  set      write a value, creating the key and its parents: sz TEXT, dword NUMBER (decimal\n"
    "           or 0x hex), binary HEX BYTES (\"01,02,ff\", \"01 02 ff\" or \"0102ff\")\n"
    "  delete   delete one value, or without NAME the key with everything below it\n"
    "  export   write the whole store, or one key and everything below it, as REGEDIT4 text to\n"
    "           FILE or standard output\n"
    "  import   apply a REGEDIT4 file ([-KEY] deletes a key, \"NAME\"=- a value); a malformed file\n"
    "           is refused with its line number and nothing is changed\n"
    "\n"
    "The store is the file named by QM_REGISTRY, else $XDG_STATE_HOME/quelmark/registry.db.\n"
    "Bad input prints one line on stderr and exits with status 2, changing nothing.\n",
    Run,
};

}  // namespace qmctl
