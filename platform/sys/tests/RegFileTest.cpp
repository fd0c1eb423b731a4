// REGEDIT4 export and import: round trips through the store, and malformed files refused whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys/RegFile.h"
#include "platform/sys/Registry.h"

namespace {

using namespace qm::sys;

// Tests REGEDIT4 export and import against the store under one base key below HKEY_CURRENT_USER.
// The fixture deletes that tree before each test, so every test starts from nothing. Set, Export
// and Exists are the tests' only helpers for writing keys and values, dumping the tree as text and
// checking for a key. The tests cover round trips, deletions, refusal of malformed files with
// their line number, names export cannot hold, and parsing of root paths.
constexpr const char* kBase = "Software\\QmRegFileTest";

class RegFile : public ::testing::Test {
protected:
    void SetUp() override {
        // An absent tree is also acceptable, which is the case on a fresh store. The export test
        // calls SetUp again to clear the tree between its cases.
        LSTATUS s = SHDeleteKeyA(HKEY_CURRENT_USER, kBase);
        ASSERT_TRUE(s == ERROR_SUCCESS || s == ERROR_FILE_NOT_FOUND) << s;
    }
    static void Set(const char* path, const char* name, DWORD type, std::vector<BYTE> data) {
        HKEY k;
        // An empty path names the base key itself, so no separator is added: "" gives
        // "Software\\QmRegFileTest", while "Sub" gives "Software\\QmRegFileTest\\Sub".
        std::string full = std::string(kBase) + (*path ? "\\" : "") + path;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExA(HKEY_CURRENT_USER, full.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr));
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, name, 0, type, data.data(), static_cast<DWORD>(data.size())));
        RegCloseKey(k);
    }
    static std::string Export() {
        std::string text;
        EXPECT_EQ(ERROR_SUCCESS, ExportRegistry(HKEY_CURRENT_USER, kBase, &text));
        return text;
    }
    static bool Exists(const std::string& path) {
        HKEY k;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kBase) + "\\" + path).c_str(), 0, KEY_ALL_ACCESS, &k) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(k);
        return true;
    }
};

TEST_F(RegFile, ExportThenImportRestoresTheSameTree) {
    // The 300 bytes are long enough that the hex line must wrap, as checked below. Each i*7 is cut
    // to one byte, so 37*7=259 is stored as 3.
    std::vector<BYTE> longData;
    for (int i = 0; i < 300; ++i)
        longData.push_back(static_cast<BYTE>(i * 7));
    Set("", "", REG_SZ, {'r', 'o', 'o', 't', 0});
    Set("", "Quote\"and\\slash", REG_SZ, {'a', '\\', '"', 'b', 0});
    Set("", "Count", REG_DWORD, {10, 0, 0, 0});
    Set("", "Long", REG_BINARY, longData);
    Set("", "Empty", REG_BINARY, {});
    Set("Sub\\Deeper", "Lines", REG_SZ, {'a', '\n', 'b', 0});
    // This string has no terminating NUL, and the next three values have data that does not match
    // their type: a two-byte DWORD and the unknown type 0xABC. The round trip must still carry all
    // of them.
    Set("Sub\\Deeper", "Bare", REG_SZ, {'n', 'o', 'n', 'u', 'l'});
    Set("Sub", "Expand", REG_EXPAND_SZ, {'%', 'P', '%', 0});
    Set("Sub", "Short", REG_DWORD, {1, 2});
    Set("Sub", "Odd", 0xABC, {1});
    HKEY k;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\QmRegFileTest\\Empty Key", 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &k, nullptr));
    RegCloseKey(k);

    std::string first = Export();
    EXPECT_NE(std::string::npos, first.find("\"Count\"=dword:0000000a\n")) << first;
    EXPECT_NE(std::string::npos, first.find("@=\"root\"\n")) << first;
    // The name Quote"and\slash is written with both the quote and the backslash escaped. The data
    // a\"b becomes "a\\\"b" in the file.
    EXPECT_NE(std::string::npos, first.find("\"Quote\\\"and\\\\slash\"=\"a\\\\\\\"b\"\n")) << first;
    EXPECT_NE(std::string::npos, first.find(",\\\n  ")) << "long data wraps";

    ASSERT_EQ(ERROR_SUCCESS, SHDeleteKeyA(HKEY_CURRENT_USER, kBase));
    std::string error;
    ASSERT_EQ(ERROR_SUCCESS, ImportRegText(first, &error)) << error;
    // The second export must equal the first byte for byte. This holds only if the import
    // recreates every key, value, type and the order they are written in.
    EXPECT_EQ(first, Export());

    // The same file with CR LF line ends reads the same.
    std::string crlf;
    for (char c : first) {
        if (c == '\n')
            crlf.push_back('\r');
        crlf.push_back(c);
    }
    // Only the parsed sections are compared here, not a second import.
    auto lf = ParseRegText(first), withCr = ParseRegText(crlf);
    ASSERT_TRUE(withCr.ok) << withCr.error;
    EXPECT_EQ(lf.sections, withCr.sections);
}

TEST_F(RegFile, ImportDeletesKeysAndValues) {
    Set("Old\\Child", "v", REG_DWORD, {1, 0, 0, 0});
    Set("Keep", "gone", REG_DWORD, {1, 0, 0, 0});
    Set("Keep", "stays", REG_DWORD, {2, 0, 0, 0});
    std::string error;
    // hex(7) is REG_MULTI_SZ, and its data 61,00,00 continues across a backslash line end. The
    // test below expects type 7 and size 3 from it. The HKCU spelling is accepted in a section
    // header, and the minus forms delete the Old key tree and the value gone.
    ASSERT_EQ(ERROR_SUCCESS, ImportRegText("REGEDIT4\n\n"
                                           "[-HKEY_CURRENT_USER\\Software\\QmRegFileTest\\Old]\n"
                                           "; a comment\n"
                                           "[HKCU\\Software\\QmRegFileTest\\Keep]\n"
                                           "\"gone\"=-\n"
                                           "\"new\"=hex(7):61,00,\\\n"
                                           "   00\n",
                                           &error))
        << error;
    EXPECT_FALSE(Exists("Old"));
    EXPECT_TRUE(Exists("Keep"));
    HKEY k;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\QmRegFileTest\\Keep", 0, KEY_ALL_ACCESS, &k));
    DWORD type = 0, size = 8;
    BYTE data[8];
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(k, "gone", nullptr, nullptr, data, &size));
    size = 8;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "stays", nullptr, nullptr, data, &size));
    size = 8;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "new", nullptr, &type, data, &size));
    EXPECT_EQ(7u, type);
    EXPECT_EQ(3u, size);
    RegCloseKey(k);
}

TEST_F(RegFile, AMalformedFileIsRefusedWithItsLineAndChangesNothing) {
    const std::string good = "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\QmRegFileTest\\Written]\n\"a\"=dword:1\n";
    struct Case {
        std::string text;
        int line;
    } cases[] = {
        {"", 1},
        {"REGEDIT5\n", 1},
        {"Windows Registry Editor Version 5.00\n", 1},
        {"REGEDIT4\n\"a\"=\"b\"\n", 2},
        {good + "[HKEY_NOWHERE\\X]\n", 4},
        {good + "[HKCU\\Software\n", 4},
        {good + "[HKCU\\a\\\\b]\n", 4},
        {good + "[-HKEY_LOCAL_MACHINE]\n", 4},
        {good + "\"b\"=dword:123456789\n", 4},
        {good + "\"b\"=dword:xyz\n", 4},
        {good + "\"b\"=dword:\n", 4},
        {good + "\"b\"=hex:1,2,300\n", 4},
        {good + "\"b\"=hex:01,,02\n", 4},
        {good + "\"b\"=hex(zz):01\n", 4},
        {good + "\"b\"=hex01\n", 4},
        {good + "\"b\"=\"unterminated\n", 4},
        {good + "\"b\"=\"bad \\n escape\"\n", 4},
        {good + "\"b\"=\"x\" trailing\n", 4},
        {good + "\"b\"\n", 4},
        {good + "\"b\"=\n", 4},
        {good + "b=1\n", 4},
        {good + "\n\n\"c\"=hex:01,\\\n  zz\n", 6},
        {good + "[-HKCU\\Software\\QmRegFileTest\\Gone]\n\"x\"=\"y\"\n", 5},
        {good + std::string("\"nul\"=\"a\0b\"\n", 12), 4},
        // A name does not continue onto the next line, even when the line ends like hex data.
        {good + "\"x=hex:01,\\\n y\"=\"z\"\n", 4},
        {good + "\"b\"=hex:01,\\\n" + std::string(" 02\0\n", 5), 5},
    };
    // Each case requires a failure code and an error beginning with "line N: ". rfind with
    // position 0 returns 0 only when the text starts with that prefix. The Written key from the
    // good prefix must not exist, so a malformed file changes nothing, even when its first lines
    // were valid.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_NE(ERROR_SUCCESS, ImportRegText(c.text, &error)) << c.text;
        EXPECT_EQ(0u, error.rfind("line " + std::to_string(c.line) + ": ", 0)) << c.text << " -> " << error;
        EXPECT_FALSE(Exists("Written")) << c.text << ": applied part of a malformed file";
    }
}

TEST_F(RegFile, ExportRefusesNamesTheFormatCannotHold) {
    // A key name with CR or LF cannot be written in this format. The export must fail with
    // ERROR_INVALID_DATA, name the line break in its error, and leave the output string as it was.
    for (const char* bad : {"Sub\\Line\nBreak", "Sub\\Carriage\rReturn"}) {
        SetUp();
        Set(bad, "v", REG_DWORD, {1, 0, 0, 0});
        std::string text = "untouched", error;
        EXPECT_EQ(ERROR_INVALID_DATA, ExportRegistry(HKEY_CURRENT_USER, kBase, &text, &error)) << bad;
        EXPECT_EQ("untouched", text);
        EXPECT_NE(std::string::npos, error.find("line break")) << error;
    }
    SetUp();
    // A value name with a line break is refused in the same way as a key name.
    Set("", "value\nname", REG_DWORD, {1, 0, 0, 0});
    std::string text, error;
    EXPECT_EQ(ERROR_INVALID_DATA, ExportRegistry(HKEY_CURRENT_USER, kBase, &text, &error));
}

TEST_F(RegFile, RootPathsInEitherSpelling) {
    struct Case {
        const char* text;
        HKEY root;
        const char* path;
    } good[] = {
        {"HKLM", HKEY_LOCAL_MACHINE, ""},
        {"hkey_current_user\\Software\\X\\", HKEY_CURRENT_USER, "Software\\X"},
        {"HKCR\\a", HKEY_CLASSES_ROOT, "a"},
        {"HKU\\a\\b", HKEY_USERS, "a\\b"},
        {"HKEY_CURRENT_CONFIG\\c", HKEY_CURRENT_CONFIG, "c"},
    };
    for (const auto& c : good) {
        HKEY root = nullptr;
        std::string path;
        ASSERT_TRUE(ParseRootedPath(c.text, &root, &path)) << c.text;
        EXPECT_EQ(c.root, root) << c.text;
        EXPECT_EQ(c.path, path) << c.text;
    }
    // The refused cases are an empty text, a root outside the five accepted ones, a root followed
    // by extra letters, an empty path component and a leading backslash.
    for (const char* bad : {"", "HKPD\\x", "HKLMx\\a", "HKLM\\\\a", "\\HKLM"}) {
        HKEY root;
        std::string path;
        EXPECT_FALSE(ParseRootedPath(bad, &root, &path)) << bad;
    }
}

}  // namespace
