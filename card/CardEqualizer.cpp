// The equalizer preset store: band tables in the driver's registry keys, named presets, the
// on/off switch and the band levels.

#include <cstring>

#include "card/CardKeys.h"
#include "card/CardMixer.h"
#include "settings/CRegistryKey.h"

using namespace qm::dev;

namespace {

// Preset names fill buffers of 100 characters.
constexpr DWORD kNameChars = 100;

// The band tables live below the rate key "48000".
std::string RateKey() {
    // Formats the fixed rate 48000 as decimal text. The band folders and the CurrentNoOfBands and
    // MaxNoOfBands values all sit below this subkey.
    char rate[16];
    std::snprintf(rate, sizeof rate, "%d", 48000);
    return rate;
}

// Each call makes a fresh key object rooted at card_keys::kEqualization below HKEY_LOCAL_MACHINE.
CRegistryKey EqualizerKey() {
    CRegistryKey key;
    key.SetRoot(HKEY_LOCAL_MACHINE, card_keys::kEqualization);
    return key;
}

}  // namespace

// Allocates only the tables that are missing, each of kTableBands entries, which make_unique fills
// with zeros. Tables kept across a LoadPreset with an unchanged band count therefore keep their
// values.
void CCardMixer::AllocateTables() {
    if (!m_frequencyTable)
        m_frequencyTable = std::make_unique<WORD[]>(kTableBands);
    if (!m_bandwidthTable)
        m_bandwidthTable = std::make_unique<WORD[]>(kTableBands);
    if (!m_gainTable)
        m_gainTable = std::make_unique<signed char[]>(kTableBands);
}

void CCardMixer::FreeTables() {
    m_frequencyTable.reset();
    m_bandwidthTable.reset();
    m_gainTable.reset();
}

// Maps the band count to its folder below the rate key, so 5 gives "48000\\5-Bands". Any count
// other than 5 or 10 is set to 2 as a side effect, so code reading m_bandCount after this call
// sees the corrected value.
std::string CCardMixer::BandFolder() {
    const char* folder = "2-Bands";
    if (m_bandCount == 5)
        folder = "5-Bands";
    else if (m_bandCount == 10)
        folder = "10-Bands";
    else
        m_bandCount = 2;
    return RateKey() + "\\" + folder;
}

// Sends the on or off property to the driver and stores the switch as the 4-byte binary EnableEQ
// value. It then pushes the current tables through ApplyEqualizer.
void CCardMixer::SetEqEnabled(DWORD on) {
    Property(on ? PROP_EQ_ON : PROP_EQ_OFF);
    m_eqOn = on;
    EqualizerKey().SetBinary("EnableEQ", &on, sizeof on);
    ApplyEqualizer();
}

// A failed registry read counts as off. The result also refreshes m_eqOn.
DWORD CCardMixer::IsEqEnabled() {
    DWORD on = 0;
    if (!EqualizerKey().QueryValue("EnableEQ", &on, sizeof on))
        on = 0;
    m_eqOn = on;
    return on;
}

// Only stores the switch; unlike SetEqEnabled, no driver property is sent and nothing is applied.
void CCardMixer::SetEqPeakMeters(DWORD on) {
    m_peakMetersOn = on;
    EqualizerKey().SetBinary("EnableEQPeakMeters", &on, sizeof on);
}

DWORD CCardMixer::GetEqPeakMeters() {
    DWORD on = 0;
    if (!EqualizerKey().QueryValue("EnableEQPeakMeters", &on, sizeof on))
        on = 0;
    m_peakMetersOn = on;
    return on;
}

// gain & 0xFF keeps the low byte, so the stored value is its signed 8-bit reading: 130 becomes
// -126, and -5 stays -5. A band outside 0..9 is ignored, but the tables are still applied. The
// return value is always 0.
int CCardMixer::SetBandGain(int band, int gain) {
    // The page works with ten bands whatever the band count; the tables always hold ten.
    if (m_gainTable && band >= 0 && static_cast<DWORD>(band) < kTableBands)
        m_gainTable[band] = static_cast<signed char>(gain & 0xFF);
    ApplyEqualizer();
    return 0;
}

// Returns 0 both for a real gain of 0 and for a missing table or an out-of-range band.
int CCardMixer::GetBandGain(int band) const {
    if (!m_gainTable || band < 0 || static_cast<DWORD>(band) >= kTableBands)
        return 0;
    return m_gainTable[band];
}

// Only a count equal to the current band count is accepted. The request record is followed in one
// buffer by count × 4 bytes copied from levels, so 10 bands give 40 bytes. Whatever the buffer
// holds there after the call is copied back into levels.
BOOL CCardMixer::ReadEqLevels(DWORD* levels, int count) {
    if (count < 0 || static_cast<DWORD>(count) != m_bandCount)
        return FALSE;
    const DWORD bytes = static_cast<DWORD>(count) * 4;
    PropertyRequest record;
    record.property = PROP_EQ_LEVELS;
    record.arg[1] = bytes;
    RequestBuffer buffer(record);
    DWORD offset = buffer.Append(levels, bytes);
    // The offset is known only after Append, so it is patched into the record already in the
    // buffer.
    buffer.As<PropertyRequest>().arg[0] = offset;
    DWORD status = kStatusPending;
    DWORD returned = 0;
    DeviceIoControl(DriverHandle(), IOCTL_CARD_PROPERTY, buffer.Data(), buffer.Size(), &status, sizeof status,
                    &returned, nullptr);
    if (bytes != 0)
        std::memcpy(levels, buffer.At(offset), bytes);
    return TRUE;
}

// The pointer lives in m_presetNames and is invalidated by any call that rebuilds that list.
const char* CCardMixer::GetPresetName(int index) const {
    if (index < 0 || index >= GetPresetCount())
        return nullptr;
    return m_presetNames[index].c_str();
}

// Fails unless all three tables exist. It writes the band count below the rate key and refreshes
// the maximum. It then stores n gain bytes, 2n bytes each of frequency and bandwidth, and the
// preset name in CurrentSet; 5 bands give 5, 10 and 10 bytes. The result is whether the driver's
// reload request reports done.
BOOL CCardMixer::ApplyEqualizer() {
    if (!m_frequencyTable || !m_bandwidthTable || !m_gainTable)
        return FALSE;
    CRegistryKey key = EqualizerKey();
    const std::string rate = RateKey();
    key.SetBinary("CurrentNoOfBands", &m_bandCount, sizeof m_bandCount, rate.c_str());
    DWORD maximum = 0;
    if (key.QueryValue("MaxNoOfBands", &maximum, sizeof maximum, rate.c_str()))
        m_maxBandCount = maximum;
    // BandFolder may lower the band count to 2, so n is read after it.
    const std::string current = BandFolder() + "\\CurrentSet";
    const DWORD n = m_bandCount;
    key.SetBinary("GainTable", m_gainTable.get(), n, current.c_str());
    key.SetBinary("FrequencyTable", m_frequencyTable.get(), 2 * n, current.c_str());
    key.SetBinary("BandwidthTable", m_bandwidthTable.get(), 2 * n, current.c_str());
    key.SetString("Name", m_presetName.c_str(), current.c_str());
    return Property(PROP_EQ_RELOAD) == kStatusDone;
}

// Reads the stored band count and maximum, clamps the count to the maximum, and rebuilds the
// tables when the stored count differs. The name used is the argument, else CurrentSet's Name,
// else "new". It becomes m_presetName only when a subkey of that name is listed. With apply, the
// tables come from that preset and are pushed to the driver; otherwise they come from CurrentSet.
// The function always returns TRUE.
BOOL CCardMixer::LoadPreset(const char* name, BOOL apply) {
    CRegistryKey key = EqualizerKey();
    const std::string rate = RateKey();
    const DWORD previous = m_bandCount;
    DWORD value = 0;
    if (key.QueryValue("CurrentNoOfBands", &value, sizeof value, rate.c_str()))
        m_bandCount = value;
    if (key.QueryValue("MaxNoOfBands", &value, sizeof value, rate.c_str()))
        m_maxBandCount = value;
    // A changed count starts from zeroed tables. An unchanged count keeps the old values as
    // defaults for any table the registry lacks.
    if (m_bandCount != previous)
        FreeTables();
    if (m_maxBandCount < m_bandCount)
        m_bandCount = m_maxBandCount;
    AllocateTables();
    const std::string folder = BandFolder();

    char stored[kNameChars] = "";
    std::string use;
    if (name != nullptr)
        use = name;
    else if (key.QueryString("Name", stored, sizeof stored, (folder + "\\CurrentSet").c_str()))
        use = stored;
    else
        use = "new";

    // Also rebuilds m_presetNames, so the list matches the registry after each load.
    BOOL found = FALSE;
    ListPresets(use.c_str(), &found);
    if (found)
        m_presetName = use;

    const std::string source = folder + "\\" + (apply ? use : std::string("CurrentSet"));
    const DWORD n = m_bandCount;
    // Each table on its own: a missing value leaves that table as it was.
    key.QueryValue("GainTable", m_gainTable.get(), n, source.c_str());
    key.QueryValue("FrequencyTable", m_frequencyTable.get(), 2 * n, source.c_str());
    key.QueryValue("BandwidthTable", m_bandwidthTable.get(), 2 * n, source.c_str());
    if (apply)
        ApplyEqualizer();
    return TRUE;
}

// Rebuilds m_presetNames from the band folder's subkeys, skipping CurrentSet. It sets *found when
// a subkey equals name exactly (case-sensitive), and found must not be null. A failed count or
// enumeration returns FALSE with the list holding only the names read so far.
BOOL CCardMixer::ListPresets(const char* name, BOOL* found) {
    *found = FALSE;
    m_presetNames.clear();
    CRegistryKey key = EqualizerKey();
    const std::string folder = BandFolder();
    LONG n = key.CountSubKeys(folder.c_str());
    if (n < 0)
        return FALSE;
    for (LONG i = 0; i < n; ++i) {
        char subKey[kNameChars];
        if (!key.EnumSubKeyName(static_cast<DWORD>(i), subKey, sizeof subKey, folder.c_str()))
            return FALSE;
        if (std::strcmp(subKey, "CurrentSet") == 0)
            continue;
        m_presetNames.emplace_back(subKey);
        if (name != nullptr && std::strcmp(subKey, name) == 0)
            *found = TRUE;
    }
    return TRUE;
}

// The name defaults to the current preset name and must be 1 to 99 characters. The preset subkey
// is created when it is not listed and is added to the list only if creation succeeds. The subkey
// then gets the three tables and Flags = 1, and the same tables are applied so that CurrentSet
// matches the saved preset.
BOOL CCardMixer::SavePreset(const char* name) {
    if (!m_frequencyTable || !m_bandwidthTable || !m_gainTable)
        return FALSE;
    // A preset needs a name that fits the name buffers; without one there is nothing to save
    // under (an empty name would write the tables into the band folder itself).
    const std::string use = name != nullptr ? std::string(name) : m_presetName;
    if (use.empty() || use.size() >= kNameChars)
        return FALSE;
    CRegistryKey key = EqualizerKey();
    const std::string rate = RateKey();
    key.SetBinary("CurrentNoOfBands", &m_bandCount, sizeof m_bandCount, rate.c_str());
    DWORD maximum = 0;
    if (key.QueryValue("MaxNoOfBands", &maximum, sizeof maximum, rate.c_str()))
        m_maxBandCount = maximum;
    const std::string folder = BandFolder();
    // Made current before ApplyEqualizer writes it as CurrentSet's Name.
    m_presetName = use;
    BOOL found = FALSE;
    ListPresets(use.c_str(), &found);
    if (!found && key.CreateSubKey(use.c_str(), folder.c_str(), 0, KEY_ALL_ACCESS))
        m_presetNames.push_back(use);
    const std::string preset = folder + "\\" + use;
    const DWORD n = m_bandCount;
    key.SetBinary("GainTable", m_gainTable.get(), n, preset.c_str());
    key.SetBinary("FrequencyTable", m_frequencyTable.get(), 2 * n, preset.c_str());
    key.SetBinary("BandwidthTable", m_bandwidthTable.get(), 2 * n, preset.c_str());
    DWORD flags = 1;
    key.SetBinary("Flags", &flags, sizeof flags, preset.c_str());
    ApplyEqualizer();
    return TRUE;
}

// Refuses when fewer than two presets are listed, so the last preset cannot be deleted. After a
// successful delete the list is read again. If the name is gone and others remain, the first
// listed preset is loaded and applied.
BOOL CCardMixer::DeletePreset(const char* name) {
    if (m_presetNames.size() < 2 || !m_frequencyTable || !m_bandwidthTable || !m_gainTable)
        return FALSE;
    // A copy: the name may be one of the strings that the list refresh below replaces.
    const std::string use = name != nullptr ? std::string(name) : m_presetName;
    BOOL found = FALSE;
    ListPresets(use.c_str(), &found);
    CRegistryKey key = EqualizerKey();
    const std::string folder = BandFolder();
    if (!found || !key.DeleteSubKey(use.c_str(), folder.c_str()))
        return FALSE;
    ListPresets(use.c_str(), &found);
    if (!found && !m_presetNames.empty()) {
        // A copy, because LoadPreset rebuilds m_presetNames and would leave a reference to its
        // front dangling.
        const std::string first = m_presetNames.front();
        LoadPreset(first.c_str(), TRUE);
    }
    return TRUE;
}

// True when CurrentSet in the current band folder has a readable Name value; the text itself is
// discarded.
BOOL CCardMixer::HasNamedCurrentSet() {
    char name[kNameChars];
    const std::string current = BandFolder() + "\\CurrentSet";
    return EqualizerKey().QueryString("Name", name, sizeof name, current.c_str());
}
