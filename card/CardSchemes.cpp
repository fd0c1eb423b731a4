// Source positioning schemes: the current scheme and named schemes in the driver's registry
// keys, and the position request.

#include <cstring>

#include "card/CardKeys.h"
#include "card/CardMixer.h"
#include "settings/CRegistryKey.h"

using namespace qm::dev;

namespace {

// Stores source positioning schemes in the registry. Each scheme is a subkey of the positioning
// key that holds 19-byte balance and fader tables and flags. The CurrentScheme subkey holds the
// values in effect and the selected name. Saving and loading copy values between a named subkey
// and CurrentScheme. ListSchemes rebuilds m_schemeNames from the other subkeys for GetSchemeName,
// and IsSchemeUnchanged compares CurrentScheme with the scheme named in m_schemeName.
constexpr int kSources = 19;
constexpr const char* kCurrent = "CurrentScheme";

CRegistryKey PositioningKey() {
    CRegistryKey key;
    key.SetRoot(HKEY_LOCAL_MACHINE, card_keys::kPositioning);
    return key;
}

}  // namespace

// Only the low byte of balance and fader reaches the driver, so -1 is sent as 0xFF and 256 as 0.
// The driver's status is not checked, and TRUE is returned on every call.
BOOL CCardMixer::SendSourcePosition(int source, int balance, int fader) {
    Property(PROP_SOURCE_POSITION, static_cast<DWORD>(source), static_cast<DWORD>(balance) & 0xFF,
             static_cast<DWORD>(fader) & 0xFF, 0);
    return TRUE;
}

int CCardMixer::SaveScheme(const BYTE* balance, const BYTE* fader, int size, const char* name) {
    if (size != kSources)
        return 0;
    CRegistryKey key = PositioningKey();
    BOOL nameWritten = TRUE;
    if (name != nullptr) {
        // A named save writes the tables to the named subkey first and then records the name in
        // CurrentScheme. A failed balance write skips the named fader write.
        key.CreateSubKey(name, nullptr, 0, KEY_ALL_ACCESS);
        BOOL balanceWritten = TRUE;
        if (balance != nullptr)
            balanceWritten = key.SetBinary("BalanceTable", balance, kSources, name);
        if (balanceWritten && fader != nullptr)
            key.SetBinary("FaderTable", fader, kSources, name);
        nameWritten = key.SetString("Name", name, kCurrent);
    }
    // The tables are also copied into CurrentScheme. The fader write needs the balance write to
    // succeed, or, with no balance table, needs the name to have been recorded (always so when no
    // name is given).
    if (balance != nullptr) {
        if (key.SetBinary("BalanceTable", balance, kSources, kCurrent) && fader != nullptr)
            key.SetBinary("FaderTable", fader, kSources, kCurrent);
    } else if (fader != nullptr && nameWritten) {
        key.SetBinary("FaderTable", fader, kSources, kCurrent);
    }
    return 0;
}

BOOL CCardMixer::LoadScheme(BYTE* balance, BYTE* fader, int size, const char* name) {
    // Every table holds exactly kSources bytes. Any other size, or a null balance buffer, fails
    // without touching the buffers.
    if (size != kSources || balance == nullptr)
        return FALSE;
    CRegistryKey key = PositioningKey();
    bool ok;
    if (name != nullptr) {
        // Loading a named scheme also makes it current. Each step runs only if the one before
        // succeeded, and a null fader skips both fader steps.
        ok = key.QueryValue("BalanceTable", balance, kSources, name) &&
             (fader == nullptr || key.QueryValue("FaderTable", fader, kSources, name)) &&
             key.SetBinary("BalanceTable", balance, kSources, kCurrent) &&
             (fader == nullptr || key.SetBinary("FaderTable", fader, kSources, kCurrent)) &&
             key.SetString("Name", name, kCurrent);
    } else {
        ok = key.QueryValue("BalanceTable", balance, kSources, kCurrent) &&
             (fader == nullptr || key.QueryValue("FaderTable", fader, kSources, kCurrent));
        // Without a name, the tables come from CurrentScheme and m_schemeName is refreshed from
        // its Name value, even when the table reads failed.
        char stored[256];
        if (key.QueryString("Name", stored, sizeof stored, kCurrent))
            m_schemeName = stored;
    }
    if (!ok) {
        // On failure the caller still gets defined tables: 0x40 in every balance entry and 0 in
        // every fader entry.
        std::memset(balance, 0x40, kSources);
        if (fader != nullptr)
            std::memset(fader, 0, kSources);
        return FALSE;
    }
    return TRUE;
}

BOOL CCardMixer::SelectScheme(const char* name) {
    // The list is refreshed first so that the fallback to the first listed scheme sees the current
    // subkeys. The value returned is ListSchemes' result.
    BOOL listed = ListSchemes();
    std::string use;
    if (name != nullptr) {
        use = name;
    } else {
        // Without a name, the choice falls to CurrentScheme's stored Name, then to the first
        // listed scheme, then to "Default".
        char stored[128];
        if (PositioningKey().QueryString("Name", stored, sizeof stored, kCurrent)) {
            use = stored;
        } else if (!m_schemeNames.empty()) {
            m_schemeName = m_schemeNames.front();
            return listed;
        } else {
            use = "Default";
        }
    }
    m_schemeName = use;
    return listed;
}

BOOL CCardMixer::DeleteScheme(const char* name) {
    // An empty name would make the delete take the positioning key itself, with every stored
    // scheme and the current one below it.
    if (name == nullptr || name[0] == '\0')
        return FALSE;
    const std::string use = name;  // the list refresh below may replace the caller's string
    BOOL deleted = PositioningKey().DeleteSubKey(use.c_str());
    ListSchemes();
    return deleted;
}

const char* CCardMixer::GetSchemeName(int index) const {
    if (index < 0 || index >= GetSchemeCount())
        return nullptr;
    return m_schemeNames[index].c_str();
}

BOOL CCardMixer::SetSchemeFlags(DWORD flags, const char* name) {
    CRegistryKey key = PositioningKey();
    // Flags always go to CurrentScheme. When a name is given they also go to that scheme, and the
    // result then reflects only the named write.
    BOOL result = key.SetDword("Flags", flags, kCurrent);
    if (name != nullptr)
        result = key.SetDword("Flags", flags, name);
    return result;
}

BOOL CCardMixer::GetSchemeFlags(DWORD* flags) { return PositioningKey().QueryDword("Flags", flags, kCurrent); }

BOOL CCardMixer::ListSchemes() {
    m_schemeNames.clear();
    CRegistryKey key = PositioningKey();
    LONG n = key.CountSubKeys();
    // With at most one subkey the list stays empty and FALSE is returned. An enumeration failure
    // also returns FALSE and keeps the names read so far.
    if (n <= 1)
        return FALSE;
    for (LONG i = 0; i < n; ++i) {
        char subKey[100];
        if (!key.EnumSubKeyName(static_cast<DWORD>(i), subKey, sizeof subKey))
            return FALSE;
        // CurrentScheme is skipped so the list holds only named schemes. The comparison is
        // case-sensitive.
        if (std::strcmp(subKey, kCurrent) == 0)
            continue;
        m_schemeNames.emplace_back(subKey);
    }
    return TRUE;
}

BOOL CCardMixer::IsSchemeUnchanged() {
    if (m_schemeName.empty())
        return TRUE;
    CRegistryKey key = PositioningKey();
    BYTE balance[2][kSources] = {}, fader[2][kSources] = {};
    DWORD flags[2] = {};
    const char* keys[2] = {kCurrent, m_schemeName.c_str()};
    for (int k = 0; k < 2; ++k) {
        // A value that cannot be read makes the two differ.
        if (!key.QueryValue("BalanceTable", balance[k], kSources, keys[k]) ||
            !key.QueryValue("FaderTable", fader[k], kSources, keys[k]) || !key.QueryDword("Flags", &flags[k], keys[k]))
            return FALSE;
    }
    // Index 0 is CurrentScheme and index 1 is the selected scheme. All 19 balance bytes, all 19
    // fader bytes and the flags must match.
    return std::memcmp(balance[0], balance[1], kSources) == 0 && std::memcmp(fader[0], fader[1], kSources) == 0 &&
           flags[0] == flags[1];
}
