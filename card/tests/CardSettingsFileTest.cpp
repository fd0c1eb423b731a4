// Settings files through the card object: the card block, the mixer block, their order, the
// notifications, a round trip on a fresh store, and files that are damaged.

#include <cstring>
#include <map>
#include <random>
#include <string>

#include "card/tests/CardTestSupport.h"
#include "mixer/MixerClient.h"
#include "platform/mm/MixerDriver.h"
#include "settings/MixerSettingsFile.h"

namespace cardtest {
namespace {

// Tests SaveSettings and LoadSettings, which write and read a text file in two blocks. The first
// is a card block of "key value" lines between Begin and End NonWSS Settings lines. The second is
// a mixer block between Begin and End settings lines, with one tab-separated line per saved
// control. TempFile gives each test an anonymous temporary file, CountingClient counts the
// MIXER_CHANGE_SETTINGS notices a save or load sends, and MixerValues and FindControl walk the
// mixer's control table. The tests check the exact layout, a round trip through a cleared store,
// how loading treats partial or wrong lines, and that the damaged inputs tried all load with
// success.
struct TempFile {
    TempFile() : file(std::tmpfile()) {}
    // The text is written and the file rewound so that LoadSettings starts reading at its first
    // byte.
    explicit TempFile(const std::string& text) : file(std::tmpfile()) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::rewind(file);
    }
    ~TempFile() { std::fclose(file); }
    // Pending writes are flushed, and the file is rewound both before and after reading, so it can
    // be read again or handed on at position zero.
    std::string Text() {
        std::fflush(file);
        std::rewind(file);
        std::string text;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, n);
        std::rewind(file);
        return text;
    }
    std::FILE* file;
};

// Counts the settings-file notices per control.
struct CountingClient : CMixerClient {
    // Keyed by control id. Only notices whose flags equal MIXER_CHANGE_SETTINGS are counted, so
    // other change notices do not disturb the per-control counts.
    std::map<DWORD, int> settingsNotices;
    void OnControlChange(DWORD id, DWORD flags) override {
        if (flags == MIXER_CHANGE_SETTINGS)
            ++settingsNotices[id];
    }
    void Exchange(BOOL) override {}
};

// Every saveable control's values, by id.
std::map<DWORD, std::vector<DWORD>> MixerValues(CCardMixer& card) {
    std::map<DWORD, std::vector<DWORD>> values;
    card.GetControlTable().ForEach([&](DWORD id, MixerControlRecord* record) {
        // The list-text bit is masked off so that a list control is judged by its base kind.
        ValueKind base = record->kind & ~VALUE_KIND_LISTTEXT;
        // Skipped: controls whose type class is 0x10000000, and base kinds 0, 3 and anything above
        // 4. Controls whose GetValues fails are left out of the map as well.
        if ((record->control.dwControlType & 0xF0000000u) == 0x10000000u || base == 0 || base == 3 || base > 4)
            return;
        std::vector<DWORD> v(record->itemCount);
        // The size argument is in bytes, four per item; a two-item control passes 8.
        if (card.GetValues(id, v.data(), static_cast<DWORD>(v.size() * 4)))
            values[id] = v;
    });
    return values;
}

// The id of the first volume control with two items, and of the first mux.
DWORD FindControl(CCardMixer& card, DWORD type, DWORD items) {
    // Returns the first id in the table's walk order whose type and item count both match, or 0
    // when none does; callers assert it is non-zero.
    DWORD found = 0;
    card.GetControlTable().ForEach([&](DWORD id, MixerControlRecord* record) {
        if (found == 0 && record->control.dwControlType == type && record->itemCount == items)
            found = id;
    });
    return found;
}

TEST_F(CardTest, SavingWritesTheCardBlockThenTheMixerBlock) {
    ASSERT_TRUE(Open());
    CountingClient client;
    std::vector<DWORD> ids;
    card->GetControlTable().ForEach([&](DWORD id, MixerControlRecord*) {
        ids.push_back(id);
        // The client is registered on every control so that the notices a save sends can be
        // counted per id.
        card->Register(id, &client);
    });
    TempFile f;
    ASSERT_TRUE(card->SaveSettings(f.file));
    const std::string text = f.Text();

    std::vector<std::string> lines;
    size_t start = 0;
    // The text is split on LF. Each line must be non-empty and end in CR, and the assert after the
    // loop shows the file ends with a line break.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        ASSERT_GT(end, start);
        ASSERT_EQ(text[end - 1], '\r') << "CR LF line ends";
        lines.push_back(text.substr(start, end - 1 - start));
    }
    ASSERT_EQ(start, text.size());
    // The minimum is 21 lines: 19 for the card block (Begin, 17 keys, End), plus the Begin and End
    // lines of the mixer block.
    ASSERT_GE(lines.size(), 21u);
    // Every block line ends with the device name followed by a tab.
    const std::string tail = "Quelmark DA461z Audio\t";
    EXPECT_EQ(lines[0].rfind("Begin NonWSS Settings: " + tail, 0), 0u) << lines[0];
    const char* keys[] = {"SPDIFInScanMode", "SPDIFOutCopyPerm", "SPDIFOutSource", "MicAECMode", "Spatial3D",
                          "NearFX", "Splash3D", "StereoEnhance", "EQEnabled", "EQPresetName", "SourcePosPreset",
                          "MidiSWVoices", "MidiHWVoices", "MidiMemRes", "MidiVoiceAlloc", "MidiCustomSetName",
                          "MidiUseDefaultSet"};
    for (size_t i = 0; i < 17; ++i)
        EXPECT_EQ(lines[1 + i].rfind(std::string(keys[i]) + " ", 0), 0u) << lines[1 + i];
    EXPECT_EQ(lines[10], "EQPresetName Flat");
    EXPECT_EQ(lines[12], "MidiSWVoices 256");
    EXPECT_EQ(lines[18].rfind("End NonWSS Settings: " + tail, 0), 0u);
    EXPECT_EQ(lines[19].rfind("Begin settings: " + tail, 0), 0u);
    EXPECT_EQ(lines.back().rfind("End settings: " + tail, 0), 0u);
    // The first and last lines carry identical text from the colon onwards.
    EXPECT_EQ(lines[0].substr(lines[0].find(':')), lines.back().substr(lines.back().find(':')));

    // One control line per saved control, in the table's walk order, each notified once.
    std::vector<DWORD> written;
    for (size_t i = 20; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        DWORD id = static_cast<DWORD>(std::stoul(line.substr(0, line.find('\t')), nullptr, 16));
        written.push_back(id);
        MixerControlRecord* record = nullptr;
        ASSERT_TRUE(card->FindControl(id, &record));
        std::string expect = line.substr(0, line.find('\t') + 1) + std::to_string(record->itemCount) + "\t";
        for (DWORD k = 0; k < record->itemCount; ++k)
            expect += " " + std::to_string(static_cast<int>(record->Values()[k]));
        expect += std::string("\t(") + record->control.szName + ")";
        EXPECT_EQ(line, expect);
        // Saving sends exactly one settings notice for each control it writes.
        EXPECT_EQ(client.settingsNotices[id], 1) << std::hex << id;
    }
    std::vector<DWORD> walk;
    for (DWORD id : ids) {
        MixerControlRecord* record = nullptr;
        card->FindControl(id, &record);
        // Save filters on the type class and a non-zero kind only, which is looser than
        // MixerValues. The expected order is therefore the registration walk order, filtered this
        // way.
        if ((record->control.dwControlType & 0xF0000000u) != 0x10000000u && record->kind != 0)
            walk.push_back(id);
    }
    EXPECT_EQ(written, walk);
    for (DWORD id : ids)
        card->Unregister(id, &client);
}

TEST_F(CardTest, AFileWrittenAndReadBackOnAFreshStoreGivesTheSameState) {
    // The simulated input signal is set before Open so that the card sees it from the start.
    driver->SetInputSignal(44100, false, false);
    ASSERT_TRUE(Open());
    card->SetSpdifInputMode(2);
    card->SetSpdifCopyPermission(0);
    card->SetAecMode(1);
    card->SetSpatial3D(1);
    card->SetNearFx(1);
    card->SetSplashScreen(1);
    card->SetStereoExpansion(1);
    card->SetEqEnabled(1);
    ASSERT_TRUE(card->LoadPreset("Jazz", TRUE));
    card->SelectScheme("Stage");
    card->SetSwVoiceLimit(128);
    card->SetHwVoiceLimit(40);
    card->SetSetResident(1);
    card->SetVoiceAllocation(1);
    card->SetCustomSetFile("/sets/piano.sf2");
    card->SetUseDefaultSet(0);
    const DWORD volume = FindControl(*card, MIXERCONTROL_CONTROLTYPE_VOLUME, 2);
    ASSERT_NE(volume, 0u);
    ASSERT_TRUE(card->SetValuePair(volume, DWORD{1234}, DWORD{4321}));
    const DWORD mute = FindControl(*card, MIXERCONTROL_CONTROLTYPE_MUTE, 1);
    ASSERT_NE(mute, 0u);
    ASSERT_TRUE(card->SetValue(mute, DWORD{1}));

    TempFile f;
    ASSERT_TRUE(card->SaveSettings(f.file));
    // Taken after the save, so it matches what the file holds.
    const auto before = MixerValues(*card);
    const CCardMixer& a = *card;
    auto snapshot = [](const CCardMixer& c) {
        return std::vector<DWORD>{c.m_spdifInputMode, c.m_spdifCopyPermission, c.m_spdifOutputSource, c.m_aecMode,
                                  c.m_spatial3D,      c.m_nearFx,              c.m_splashScreen,      c.m_stereoExpansion,
                                  c.m_eqOn,           c.m_swVoiceLimit,        c.m_hwVoiceLimit,      c.m_setResident,
                                  c.m_voiceAllocation, c.m_useDefaultSet};
    };
    const std::vector<DWORD> cardState = snapshot(a);
    const std::string preset = a.m_presetName, scheme = a.m_schemeName, setFile = a.m_customSetFile;
    std::vector<int> gains;
    for (int b = 0; b < 10; ++b)
        gains.push_back(a.GetBandGain(b));
    // The card is destroyed before the store is cleared and the mixer drivers reset, so the
    // reopened card reads only defaults.
    card.reset();

    ClearStore();
    qm::mm::ResetMixerDrivers();
    ASSERT_TRUE(Open());
    // This proves the fresh defaults differ from the saved values, so the equality checked after
    // loading is meaningful.
    ASSERT_NE(MixerValues(*card), before) << "a fresh store starts elsewhere";
    // One load restores the card fields, the preset, scheme and custom set names, the ten band
    // gains and every saveable mixer value.
    ASSERT_TRUE(card->LoadSettings(f.file));
    EXPECT_EQ(snapshot(*card), cardState);
    EXPECT_EQ(card->m_presetName, preset);
    EXPECT_EQ(card->m_schemeName, scheme);
    EXPECT_EQ(std::string(card->m_customSetFile), setFile);
    for (int b = 0; b < 10; ++b)
        EXPECT_EQ(card->GetBandGain(b), gains[b]) << b;
    EXPECT_EQ(MixerValues(*card), before);
    // The simulated driver's InputRoute state reads 1 after the load, so loading pushes values to
    // the driver, not just into fields.
    EXPECT_EQ(driver->StateValue("InputRoute", 0), 1u) << "the driver got the settings too";
}

TEST_F(CardTest, ReadingAppliesWhatTheFileSays) {
    ASSERT_TRUE(Open());
    const DWORD volume = FindControl(*card, MIXERCONTROL_CONTROLTYPE_VOLUME, 2);
    ASSERT_TRUE(card->SetValuePair(volume, DWORD{500}, DWORD{600}));
    char id[16];
    std::snprintf(id, sizeof id, "%X", static_cast<unsigned>(volume));
    CountingClient client;
    card->Register(volume, &client);

    // The file has no NonWSS Begin line, and the card keys still apply. "0x20" parses as 32, and
    // "Rock Music" is stored as "Rock". The first control line has count 2 but only one value, so
    // item 0 becomes 100 and item 1 keeps 600. The unknown id FFFFFF is skipped, and a count of 3
    // for a two-item control is ignored. Only one notice results.
    TempFile f(std::string("EQPresetName Rock Music\r\nMidiHWVoices 0x20\r\nMidiUseDefaultSet 1\r\n") +
               "Begin settings: whatever\r\n" + id + "\t2\t 100\t(Master Volume)\r\n" + "FFFFFF\t2\t 1 2\t(x)\r\n" +
               id + "\t3\t 1 2 3\t(wrong count)\r\n" + "End settings: x\r\n");
    ASSERT_TRUE(card->LoadSettings(f.file));
    EXPECT_EQ(card->m_presetName, "Rock") << "text values end at the first space";
    EXPECT_EQ(card->m_hwVoiceLimit, 32u);
    DWORD left = 0, right = 0;
    ASSERT_TRUE(card->GetValuePair(volume, &left, &right));
    EXPECT_EQ(left, 100u);
    EXPECT_EQ(right, 600u) << "item 1 keeps its value";
    EXPECT_EQ(client.settingsNotices[volume], 1);
    card->Unregister(volume, &client);
}

TEST_F(CardTest, TheLastKeyMissingLeavesTheMixerBlockUnread) {
    ASSERT_TRUE(Open());
    const DWORD volume = FindControl(*card, MIXERCONTROL_CONTROLTYPE_VOLUME, 2);
    ASSERT_TRUE(card->SetValuePair(volume, DWORD{500}, DWORD{600}));
    char id[16];
    std::snprintf(id, sizeof id, "%X", static_cast<unsigned>(volume));
    // The mixer block is read only when MidiUseDefaultSet, the last card key, is found before it.
    // Otherwise the key search runs to the end of the file and the mixer block is never reached.
    const std::string block = std::string("Begin settings: x\r\n") + id + "\t2\t 7 8\t(v)\r\nEnd settings: x\r\n";
    DWORD left = 0, right = 0;

    TempFile missing("MicAECMode 2\r\n" + block);
    ASSERT_TRUE(card->LoadSettings(missing.file));
    EXPECT_EQ(card->m_aecMode, 2u);
    ASSERT_TRUE(card->GetValuePair(volume, &left, &right));
    EXPECT_EQ(left, 500u) << "the search left the file at its end";

    // The same when the card block stands after the mixer block.
    TempFile after(block + "MicAECMode 1\r\nMidiUseDefaultSet 1\r\n");
    ASSERT_TRUE(card->LoadSettings(after.file));
    EXPECT_EQ(card->m_aecMode, 1u);
    ASSERT_TRUE(card->GetValuePair(volume, &left, &right));
    EXPECT_EQ(left, 500u);

    TempFile present("MidiUseDefaultSet 1\r\n" + block);
    ASSERT_TRUE(card->LoadSettings(present.file));
    ASSERT_TRUE(card->GetValuePair(volume, &left, &right));
    EXPECT_EQ(left, 7u);
    EXPECT_EQ(right, 8u);

    // Plain LF line ends read the same.
    std::string plain = "MicAECMode 0\nMidiUseDefaultSet 1\n" + block;
    for (size_t at; (at = plain.find('\r')) != std::string::npos;)
        plain.erase(at, 1);
    // The volume is reset to 500/600 first, so that 7/8 afterwards proves the LF-only file was
    // applied.
    ASSERT_TRUE(card->SetValuePair(volume, DWORD{500}, DWORD{600}));
    TempFile lf(plain);
    ASSERT_TRUE(card->LoadSettings(lf.file));
    EXPECT_EQ(card->m_aecMode, 0u);
    ASSERT_TRUE(card->GetValuePair(volume, &left, &right));
    EXPECT_EQ(left, 7u);
    EXPECT_EQ(right, 8u);
}

TEST_F(CardTest, DamagedFilesAreReadWithoutHarm) {
    ASSERT_TRUE(Open());
    TempFile good;
    ASSERT_TRUE(card->SaveSettings(good.file));
    const std::string text = good.Text();

    // Inputs: an empty file, a bare CRLF, 5000 bytes with no line break, a long run of digits
    // after a Begin line, and an item count far too large.
    std::vector<std::string> files = {"", "\r\n", std::string(5000, 'x'), "Begin settings: x\n" + std::string(3000, '1'),
                                      "Begin settings: x\n1A\t99999999999\t 1 2\n"};
    // The saved output is truncated at four lengths, from one byte to three bytes short of the
    // end.
    for (size_t cut : {size_t{1}, text.size() / 3, text.size() / 2, text.size() - 3})
        files.push_back(text.substr(0, cut));
    // The fixed seed makes the random files identical on every run. Six files are pure random
    // bytes, and six are the good output with 40 bytes overwritten at random positions.
    std::mt19937 random(461);
    for (int i = 0; i < 6; ++i) {
        std::string noise(2000, '\0');
        for (char& c : noise)
            c = static_cast<char>(random());
        files.push_back(noise);
        std::string mangled = text;
        for (int k = 0; k < 40; ++k)
            mangled[random() % mangled.size()] = static_cast<char>(random());
        files.push_back(mangled);
    }
    for (const std::string& content : files) {
        TempFile f(content);
        // Every damaged file loads with TRUE. Only a null FILE* makes LoadSettings or SaveSettings
        // return FALSE.
        EXPECT_TRUE(card->LoadSettings(f.file));
    }
    EXPECT_FALSE(card->LoadSettings(nullptr));
    EXPECT_FALSE(card->SaveSettings(nullptr));
}

}  // namespace
}  // namespace cardtest
