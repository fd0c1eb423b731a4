/*
 * Converts between REGEDIT4 text and RegFileSection lists, and between those lists and the
 * RegistryStore. ParseRegText splits the text into lines, checks the header, opens a section at
 * each [KEY] line and hands each value's data to ParseData, giving up at the first error.
 * FormatRegText writes sections back through AppendValue in a form ParseRegText reads.
 * ExportRegistry walks the store into sections and formats them; ImportRegText parses everything
 * first and only then turns the sections into batch operations passed to the store in a single
 * Apply call.
 */
#include "platform/sys/RegFile.h"

#include <cstdio>

namespace qm::sys {

namespace {

struct RootEntry {
    HKEY root;
    const char* longName;
    const char* shortName;
};

// Searched in this order by RootName and ParseRootName, and walked in this order when
// ExportRegistry gets no root.
const RootEntry kRoots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", "HKCR"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", "HKCU"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", "HKLM"},
    {HKEY_USERS, "HKEY_USERS", "HKU"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG", "HKCC"},
};

// Folds only ASCII letters; any other byte must match exactly, so "hkcu" matches "HKCU".
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

// Only space and tab count; CR was already cut from line ends when the text was split.
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a quoted text with \\ and \" escapes starting at s[0] == '"'; on success s is left after
// the closing quote.
bool ReadQuoted(std::string_view& s, std::string* out, std::string* error) {
    out->clear();
    // Starts at 1 to skip the opening quote that the caller has already seen at s[0].
    std::size_t i = 1;
    while (i < s.size()) {
        char c = s[i];
        if (c == '"') {
            // Leaving s after the closing quote lets the caller check what follows, such as '=' or
            // trailing text.
            s.remove_prefix(i + 1);
            return true;
        }
        if (c == '\\') {
            if (i + 1 >= s.size()) {
                *error = "a backslash ends the line inside quotes";
                return false;
            }
            char e = s[i + 1];
            // Only two escapes exist, so a Windows-style "\n" inside quotes is an error instead of
            // a newline.
            if (e != '\\' && e != '"') {
                *error = std::string("unknown escape \\") + e + " (only \\\\ and \\\" are allowed)";
                return false;
            }
            out->push_back(e);
            i += 2;
            continue;
        }
        out->push_back(c);
        ++i;
    }
    *error = "missing closing quote";
    return false;
}

// Bytes are comma-separated and may be surrounded by spaces: " 01, ff ," gives 01 FF, and blank
// input gives no bytes.
bool ParseHexBytes(std::string_view s, std::vector<BYTE>* out, std::string* error) {
    out->clear();
    s = TrimRight(TrimLeft(s));
    if (s.empty())
        return true;
    while (true) {
        s = TrimLeft(s);
        std::size_t n = 0;
        int value = 0;
        while (n < s.size() && HexDigit(s[n]) >= 0) {
            value = value * 16 + HexDigit(s[n]);
            // Failing on the third digit keeps value at or below 0xFF, so "abc" is refused instead
            // of being truncated.
            if (++n > 2) {
                *error = "a hex byte has more than two digits";
                return false;
            }
        }
        if (n == 0) {
            *error = "expected a hex byte";
            return false;
        }
        out->push_back(static_cast<BYTE>(value));
        s = TrimLeft(s.substr(n));
        if (s.empty())
            return true;
        if (s.front() != ',') {
            *error = "expected a comma between hex bytes";
            return false;
        }
        s.remove_prefix(1);
        // One trailing comma ends the list; ",," instead loops again and fails with "expected a
        // hex byte".
        if (TrimLeft(s).empty())
            return true;  // a trailing comma
    }
}

// Parses the data after "name=". An error leaves a reason in error.
bool ParseData(std::string_view s, RegFileValue* value, std::string* error) {
    s = TrimRight(TrimLeft(s));
    if (s == "-") {
        value->remove = true;
        return true;
    }
    if (!s.empty() && s.front() == '"') {
        std::string text;
        if (!ReadQuoted(s, &text, error))
            return false;
        if (!TrimLeft(s).empty()) {
            *error = "unexpected text after the closing quote";
            return false;
        }
        value->type = REG_SZ;
        // Text is stored with one terminating zero byte, so "ab" becomes 61 62 00; AppendValue
        // strips it again when writing.
        value->data.assign(text.begin(), text.end());
        value->data.push_back(0);
        return true;
    }
    if (s.size() >= 6 && EqualNoCase(s.substr(0, 6), "dword:")) {
        std::string_view digits = s.substr(6);
        // At most 8 digits keeps v within 32 bits; "dword:a" gives 0x0000000a.
        if (digits.empty() || digits.size() > 8) {
            *error = "a dword needs 1 to 8 hex digits";
            return false;
        }
        DWORD v = 0;
        for (char c : digits) {
            int d = HexDigit(c);
            if (d < 0) {
                *error = "a dword needs 1 to 8 hex digits";
                return false;
            }
            v = v * 16 + static_cast<DWORD>(d);
        }
        value->type = REG_DWORD;
        // Stored low byte first: 0x0000000a becomes 0a 00 00 00.
        value->data = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                       static_cast<BYTE>(v >> 24)};
        return true;
    }
    if (s.size() >= 3 && EqualNoCase(s.substr(0, 3), "hex")) {
        std::string_view rest = s.substr(3);
        DWORD type = REG_BINARY;
        // An optional hex(TYPE) sets the type, so "hex(2):41,00" gives type 2 with bytes 41 00;
        // plain "hex:" is REG_BINARY.
        if (!rest.empty() && rest.front() == '(') {
            std::size_t close = rest.find(')');
            // When ')' is missing the length is forced to 0 so the check below reports it instead
            // of slicing past the end.
            std::string_view digits = rest.substr(1, close == std::string_view::npos ? 0 : close - 1);
            if (close == std::string_view::npos || digits.empty() || digits.size() > 8) {
                *error = "hex(TYPE) needs a type of 1 to 8 hex digits";
                return false;
            }
            type = 0;
            for (char c : digits) {
                int d = HexDigit(c);
                if (d < 0) {
                    *error = "hex(TYPE) needs a type of 1 to 8 hex digits";
                    return false;
                }
                type = type * 16 + static_cast<DWORD>(d);
            }
            rest = rest.substr(close + 1);
        }
        if (rest.empty() || rest.front() != ':') {
            *error = "expected ':' after hex";
            return false;
        }
        value->type = type;
        return ParseHexBytes(rest.substr(1), &value->data, error);
    }
    *error = "unrecognised value data (expected \"text\", dword:, hex: or -)";
    return false;
}

// Mirrors ReadQuoted: only backslash and quote are escaped, which is all that ReadQuoted accepts.
void AppendQuoted(std::string* out, std::string_view text) {
    out->push_back('"');
    for (char c : text) {
        if (c == '\\' || c == '"')
            out->push_back('\\');
        out->push_back(c);
    }
    out->push_back('"');
}

// A REG_SZ whose data is a text plus one terminator, with no line breaks, reads back as "text".
bool IsPlainText(const RegFileValue& v) {
    if (v.type != REG_SZ || v.data.empty() || v.data.back() != 0)
        return false;
    // Skips the final terminator; an inner NUL, CR or LF cannot be kept on one quoted line, so
    // such data falls through to the hex form.
    for (std::size_t i = 0; i + 1 < v.data.size(); ++i) {
        BYTE c = v.data[i];
        if (c == 0 || c == '\n' || c == '\r')
            return false;
    }
    return true;
}

void AppendValue(std::string* out, const RegFileValue& v) {
    // Marks where this value's line begins, so the wrapping below can measure how long the line
    // has grown.
    std::size_t lineStart = out->size();
    if (v.name.empty())
        out->push_back('@');
    else
        AppendQuoted(out, v.name);
    out->push_back('=');
    if (v.remove) {
        out->append("-\n");
        return;
    }
    if (IsPlainText(v)) {
        AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
        out->push_back('\n');
        return;
    }
    char buf[32];
    // A REG_DWORD whose data is not exactly 4 bytes is written as hex(TYPE) so that every byte
    // survives.
    if (v.type == REG_DWORD && v.data.size() == 4) {
        DWORD d = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (static_cast<DWORD>(v.data[3]) << 24);
        std::snprintf(buf, sizeof buf, "dword:%08x\n", d);
        out->append(buf);
        return;
    }
    if (v.type == REG_BINARY)
        out->append("hex:");
    else {
        std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
        out->append(buf);
    }
    // Long data wraps as the format's readers expect: a trailing backslash, then two spaces.
    for (std::size_t i = 0; i < v.data.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02x", v.data[i]);
        out->append(buf);
        if (i + 1 < v.data.size()) {
            out->push_back(',');
            // Wraps only after a comma, once the line exceeds 76 characters, so a byte pair is
            // never split across lines.
            if (out->size() - lineStart > 76) {
                out->append("\\\n  ");
                // Setting the start two characters back makes the two-space indent count toward
                // the width of the new line.
                lineStart = out->size() - 2;
            }
        }
    }
    out->push_back('\n');
}

}  // namespace

const char* RootName(HKEY root) {
    for (const auto& r : kRoots)
        if (r.root == root)
            return r.longName;
    return nullptr;
}

HKEY ParseRootName(std::string_view name) {
    for (const auto& r : kRoots)
        if (EqualNoCase(name, r.longName) || EqualNoCase(name, r.shortName))
            return r.root;
    return nullptr;
}

// The root is the text before the first backslash; with no backslash the path is empty, so "HKLM"
// names the root itself.
bool ParseRootedPath(std::string_view text, HKEY* root, std::string* path) {
    std::size_t slash = text.find('\\');
    HKEY r = ParseRootName(text.substr(0, slash));
    if (!r)
        return false;
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
    std::vector<std::string_view> names;
    if (!SplitKeyPath(rest, &names))
        return false;
    std::string joined;
    // The names SplitKeyPath returns are joined again with single backslashes to form the stored
    // path.
    for (auto n : names) {
        if (!joined.empty())
            joined.push_back('\\');
        joined.append(n);
    }
    *root = r;
    *path = std::move(joined);
    return true;
}

RegParseResult ParseRegText(std::string_view text) {
    RegParseResult result;
    std::vector<RegFileSection> sections;
    // Replaces any partial result so that a failure carries only the line number and the "line N:
    // " message, never sections.
    auto fail = [&](int line, const std::string& what) {
        result = RegParseResult();
        result.line = line;
        result.error = "line " + std::to_string(line) + ": " + what;
        return result;
    };

    // A UTF-8 byte order mark is skipped so the header compares equal.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);

    // Split into lines, dropping the CR of CR LF line ends.
    std::vector<std::string_view> lines;
    // A final newline adds no empty extra line, because the loop stops once the text is used up.
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find('\0') != std::string_view::npos)
            return fail(static_cast<int>(lines.size() + 1), "a NUL character in the text");
        lines.push_back(line);
        if (nl == std::string_view::npos)
            break;
        text.remove_prefix(nl + 1);
    }

    // Blank lines may precede the header, which must be exactly REGEDIT4 after trimming, in that
    // case.
    bool sawHeader = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int lineNo = static_cast<int>(i + 1);
        std::string_view line = TrimRight(TrimLeft(lines[i]));
        if (!sawHeader) {
            if (line.empty())
                continue;
            if (line != "REGEDIT4")
                return fail(lineNo, "expected the header REGEDIT4");
            sawHeader = true;
            continue;
        }
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']')
                return fail(lineNo, "a key line must end with ']'");
            std::string_view inner = line.substr(1, line.size() - 2);
            RegFileSection section;
            section.line = lineNo;
            // A leading '-' inside the brackets turns the section into a deletion of that key and
            // its subtree.
            if (!inner.empty() && inner.front() == '-') {
                section.remove = true;
                inner.remove_prefix(1);
            }
            if (!ParseRootedPath(inner, &section.root, &section.path))
                return fail(lineNo, "bad key path '" + std::string(inner) +
                                        "' (a known root, then key names of 1 to 255 characters)");
            if (section.remove && section.path.empty())
                return fail(lineNo, "a root key cannot be deleted");
            sections.push_back(std::move(section));
            continue;
        }
        if (line.front() != '"' && line.front() != '@')
            return fail(lineNo, "expected [KEY], \"name\"=value, @=value or a ; comment");
        if (sections.empty())
            return fail(lineNo, "a value before the first [KEY] line");
        if (sections.back().remove)
            return fail(lineNo, "a value under a key that is being deleted");

        std::string_view rest = line;
        RegFileValue value;
        std::string error;
        // '@' leaves value.name empty, which stands for the key's default value.
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else if (!ReadQuoted(rest, &value.name, &error)) {
            return fail(lineNo, "value name: " + error);
        }
        rest = TrimLeft(rest);
        if (rest.empty() || rest.front() != '=')
            return fail(lineNo, "expected '=' after the value name");
        // The length is checked only after the name has been read, so the error follows any
        // quoting error.
        if (value.name.size() > 16383)
            return fail(lineNo, "a value name longer than 16383 characters");
        // Hex data may continue over the following lines while a line ends with a backslash.
        std::string data(TrimLeft(rest.substr(1)));
        // Only hex data continues over lines; a quoted text ending in a backslash is taken as it
        // stands.
        bool isHex = data.size() >= 3 && EqualNoCase(std::string_view(data).substr(0, 3), "hex");
        // Continuation lines are consumed through ++i, so an error in them is still reported at
        // the value's first line, and a backslash on the last line is left in the data.
        while (isHex && !data.empty() && data.back() == '\\' && i + 1 < lines.size()) {
            data.pop_back();
            data.append(TrimRight(TrimLeft(lines[++i])));
        }
        if (!ParseData(data, &value, &error))
            return fail(lineNo, error);
        sections.back().values.push_back(std::move(value));
    }
    if (!sawHeader)
        return fail(static_cast<int>(lines.size() ? lines.size() : 1), "expected the header REGEDIT4");
    result.ok = true;
    result.sections = std::move(sections);
    return result;
}

// Each section follows a blank line, and the text ends with one more newline; an unknown root is
// written as "?".
std::string FormatRegText(const std::vector<RegFileSection>& sections) {
    std::string out = "REGEDIT4\n";
    for (const auto& s : sections) {
        out.append("\n[");
        if (s.remove)
            out.push_back('-');
        out.append(RootName(s.root) ? RootName(s.root) : "?");
        if (!s.path.empty()) {
            out.push_back('\\');
            out.append(s.path);
        }
        out.append("]\n");
        for (const auto& v : s.values)
            AppendValue(&out, v);
    }
    out.push_back('\n');
    return out;
}

LSTATUS ExportRegistry(HKEY root, const std::string& path, std::string* text, std::string* error) {
    auto& store = RegistryStore::Instance();
    std::vector<RegFileSection> sections;
    std::string unwritable;
    auto hasLineBreak = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    // wholeRoot skips the root's own section when it has no values, while every key below it gets
    // a section even when empty.
    auto walkRoot = [&](HKEY r, const std::string& base, bool wholeRoot) -> LSTATUS {
        KeyId start = 0;
        LSTATUS status = store.OpenKey(RegistryStore::RootId(r), base, &start);
        if (status != ERROR_SUCCESS)
            return status;
        return store.Walk(start, [&](const std::string& rel, const std::vector<RegValue>& values) {
            // A root is shown only when it holds values of its own; keys always, so empty keys
            // survive a round trip.
            if (wholeRoot && rel.empty() && values.empty())
                return;
            RegFileSection s;
            s.root = r;
            // Joins the start path and the walked relative path: base "Software" with rel "X"
            // gives "Software\X", and an empty side drops the separator.
            s.path = base.empty() ? rel : rel.empty() ? base : base + "\\" + rel;
            // Only the first name that cannot be written is kept, and walking goes on, so the
            // error names the earliest offender.
            if (hasLineBreak(s.path) && unwritable.empty())
                unwritable = std::string("the key ") + RootName(r) + "\\" + s.path + " has a line break in its name";
            for (const auto& v : values) {
                if (hasLineBreak(v.name) && unwritable.empty())
                    unwritable = std::string("a value of ") + RootName(r) + "\\" + s.path +
                                 " has a line break in its name";
                s.values.push_back(RegFileValue{v.name, false, v.type, v.data});
            }
            sections.push_back(std::move(s));
        });
    };
    if (root) {
        // A root with an empty path is exported like a whole root, so it also drops a valueless
        // root section.
        LSTATUS status = walkRoot(root, path, path.empty());
        if (status != ERROR_SUCCESS)
            return status;
    } else {
        for (const auto& r : kRoots) {
            LSTATUS status = walkRoot(r.root, std::string(), true);
            if (status != ERROR_SUCCESS)
                return status;
        }
    }
    // text is left untouched whenever the export fails, whether from the walk or from an
    // unwritable name.
    if (!unwritable.empty()) {
        if (error)
            *error = unwritable + ", which REGEDIT4 text cannot hold";
        return ERROR_INVALID_DATA;
    }
    *text = FormatRegText(sections);
    return ERROR_SUCCESS;
}

// Each section becomes a CreateKey or DeleteTree operation followed by its values in file order,
// so a key is created before its values are set; nothing reaches the store when parsing fails.
LSTATUS ImportRegText(std::string_view text, std::string* error) {
    RegParseResult parsed = ParseRegText(text);
    if (!parsed.ok) {
        *error = parsed.error;
        return ERROR_INVALID_PARAMETER;
    }
    std::vector<RegBatchOp> ops;
    for (const auto& s : parsed.sections) {
        RegBatchOp op;
        op.root = RegistryStore::RootId(s.root);
        op.path = s.path;
        op.kind = s.remove ? RegBatchOp::Kind::DeleteTree : RegBatchOp::Kind::CreateKey;
        ops.push_back(op);
        for (const auto& v : s.values) {
            RegBatchOp vop;
            vop.root = op.root;
            vop.path = s.path;
            vop.name = v.name;
            vop.kind = v.remove ? RegBatchOp::Kind::DeleteValue : RegBatchOp::Kind::SetValue;
            vop.type = v.type;
            vop.data = v.data;
            ops.push_back(std::move(vop));
        }
    }
    // All operations go to the store in one call, and its status is passed back unchanged.
    LSTATUS status = RegistryStore::Instance().Apply(ops);
    if (status != ERROR_SUCCESS)
        *error = "the registry store refused the changes (error " + std::to_string(status) + "); nothing was changed";
    return status;
}

}  // namespace qm::sys
