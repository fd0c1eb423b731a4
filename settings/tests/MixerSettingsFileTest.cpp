// Reading card settings out of settings files: lines, the two-pass key search, values.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "settings/MixerSettingsFile.h"

namespace {

// A temporary file holding text, open for reading.
struct TextFile {
    explicit TextFile(const std::string& text) {
        file = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), file);
        std::rewind(file);
    }
    ~TextFile() { std::fclose(file); }
    std::FILE* file;
};

TEST(SettingsFile, LinesLongerThan510CharactersContinueAsTheNextLine) {
    TextFile f(std::string(600, 'a') + "\r\nshort\n");
    char line[kSettingsLineChars + 1];
    ASSERT_TRUE(ReadSettingsLine(f.file, line));
    EXPECT_EQ(std::string(line), std::string(510, 'a'));
    ASSERT_TRUE(ReadSettingsLine(f.file, line));
    EXPECT_EQ(std::string(line), std::string(90, 'a') + "\r\n");
    ASSERT_TRUE(ReadSettingsLine(f.file, line));
    EXPECT_STREQ(line, "short\n");
    EXPECT_FALSE(ReadSettingsLine(f.file, line));
}

TEST(SettingsFile, FindSettingReadsNumbersAndWords) {
    TextFile f(
        "Begin NonWSS Settings: x\t1\t2 3\r\n"
        "MidiHWVoices 0x20\r\n"
        "EQPresetName Rock Music\r\n"
        "MicAECMode -2\n"
        "Octal 010\r\n"
        "Empty\r\n"
        "NotNumber abc\r\n"
        "Twice 1\r\n"
        "Twice 2\r\n");
    LONG n = 0;
    char text[kSettingTextChars];
    ASSERT_TRUE(FindSetting(f.file, "MidiHWVoices", &n, SETTING_NUMBER));
    EXPECT_EQ(n, 32);
    ASSERT_TRUE(FindSetting(f.file, "EQPresetName", text, SETTING_TEXT));
    EXPECT_STREQ(text, "Rock");
    ASSERT_TRUE(FindSetting(f.file, "MicAECMode", &n, SETTING_NUMBER));
    EXPECT_EQ(n, -2);
    ASSERT_TRUE(FindSetting(f.file, "Octal", &n, SETTING_NUMBER));
    EXPECT_EQ(n, 8);
    n = 77;
    EXPECT_FALSE(FindSetting(f.file, "Empty", text, SETTING_TEXT));
    EXPECT_FALSE(FindSetting(f.file, "NotNumber", &n, SETTING_NUMBER));
    EXPECT_EQ(n, 77);
    EXPECT_FALSE(FindSetting(f.file, "MidiHWVoices", &n, 2)) << "unknown kind";
    EXPECT_FALSE(FindSetting(nullptr, "MidiHWVoices", &n, SETTING_NUMBER));

    // The search starts where the last one stopped and wraps once: the first occurrence after
    // the current position wins.
    std::rewind(f.file);
    ASSERT_TRUE(FindSetting(f.file, "Twice", &n, SETTING_NUMBER));
    EXPECT_EQ(n, 1);
    ASSERT_TRUE(FindSetting(f.file, "Twice", &n, SETTING_NUMBER));
    EXPECT_EQ(n, 2);
    ASSERT_TRUE(FindSetting(f.file, "MicAECMode", &n, SETTING_NUMBER)) << "found in the second pass";
    // Not found: both passes run and the file is left at its end.
    EXPECT_FALSE(FindSetting(f.file, "SPDIFOutPreEmph", &n, SETTING_NUMBER));
    EXPECT_TRUE(std::feof(f.file));
    // Keys are case-sensitive prefixes.
    EXPECT_FALSE(FindSetting(f.file, "micaecmode", &n, SETTING_NUMBER));
}

TEST(SettingsFile, NumbersThatDoNotFit32BitsAreNotTaken) {
    TextFile f("Big 99999999999\nMax 4294967295\nMin -2147483648\n");
    LONG n = 5;
    EXPECT_FALSE(FindSetting(f.file, "Big", &n, SETTING_NUMBER));
    ASSERT_TRUE(FindSetting(f.file, "Max", &n, SETTING_NUMBER));
    EXPECT_EQ(n, -1);
    ASSERT_TRUE(FindSetting(f.file, "Min", &n, SETTING_NUMBER));
    EXPECT_EQ(n, INT32_MIN);
}

}  // namespace
