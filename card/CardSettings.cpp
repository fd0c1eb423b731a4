// Digital (S/PDIF), wavetable, speaker, 3D, echo-cancellation and hotkey settings.

#include <cstring>

#include "card/CardKeys.h"
#include "card/CardMixer.h"
#include "platform/dev/SystemVersion.h"
#include "platform/sys/Registry.h"
#include "settings/CRegistryKey.h"

using namespace qm::dev;

namespace {

// Loads, applies and saves the card's S/PDIF, wavetable synth, speaker, 3D, echo-cancellation and
// hotkey settings. Most values are stored as 4-byte binary numbers under subkeys of the service
// key and mirrored in CCardMixer members. A setter usually compares the new value with the member,
// sends the driver request through Property or Synth, and writes the registry. The S/PDIF input
// and output setters tear down the old driver connection before making the new one, and store 0 in
// the registry before storing the final value. Speaker configuration is stepped down to what the
// card supports and written to both the card's key and the driver's DirectSound keys.
CRegistryKey ServiceKey() {
    CRegistryKey key;
    key.SetRoot(HKEY_LOCAL_MACHINE, card_keys::kService);
    return key;
}

// A number stored as 4 bytes; fallback when it is missing.
DWORD ReadNumber(CRegistryKey& key, const char* name, const char* subPath, DWORD fallback, bool* present = nullptr) {
    DWORD value = 0;
    // present reports whether the read succeeded, so a caller can tell a stored value equal to the
    // fallback from a missing one.
    bool ok = key.QueryValue(name, &value, sizeof value, subPath);
    if (present != nullptr)
        *present = ok;
    return ok ? value : fallback;
}

// A number stored as 4 bytes; when it is missing the fallback is stored.
DWORD ReadNumberWritten(CRegistryKey& key, const char* name, const char* subPath, DWORD fallback) {
    bool present = false;
    DWORD value = ReadNumber(key, name, subPath, fallback, &present);
    // A missing value is stored with its fallback, so later loads find it present.
    if (!present)
        key.SetBinary(name, &fallback, sizeof fallback, subPath);
    return value;
}

void WriteNumber(CRegistryKey& key, const char* name, const char* subPath, DWORD value) {
    key.SetBinary(name, &value, sizeof value, subPath);
}

// Route endpoint of an output source (1 digital mix, 2 digital input, 3 main channels).
DWORD RouteOf(DWORD source) {
    // Any source other than 1 or 2 maps to the main channels. The callers here only pass 1 to 3.
    return source == 1 ? ROUTE_DIGITAL_MIX : source == 2 ? ROUTE_DIGITAL_IN : ROUTE_MAIN_CHANNELS;
}

}  // namespace

// ---------------------------------------------------------------- S/PDIF

BOOL CCardMixer::LoadSpdifSettings() {
    CRegistryKey key = ServiceKey();
    // Missing values default to input mode 0, output source 1 and copy permission 1. Preemphasis
    // is not read here.
    m_spdifInputMode = ReadNumber(key, "SPDIFEnableInput", card_keys::kSpdif, 0);
    m_spdifOutputSource = ReadNumber(key, "SPDIFOutputSource", card_keys::kSpdif, 1);
    m_spdifCopyPermission = ReadNumber(key, "SPDIFMixOutputCP", card_keys::kSpdif, 1);
    m_spdifLoaded = true;
    return TRUE;
}

BOOL CCardMixer::SaveSpdifSettings() {
    CRegistryKey key = ServiceKey();
    WriteNumber(key, "SPDIFEnableInput", card_keys::kSpdif, m_spdifInputMode);
    WriteNumber(key, "SPDIFOutputSource", card_keys::kSpdif, m_spdifOutputSource);
    WriteNumber(key, "SPDIFMixOutputCP", card_keys::kSpdif, m_spdifCopyPermission);
    return TRUE;
}

void CCardMixer::SetSpdifInputMode(DWORD mode) {
    if (mode == m_spdifInputMode)
        return;
    // The current state is saved before any driver request is made.
    SaveSpdifSettings();
    // Tear down the old input mode. Mode 1 needs its sensing stopped and then a disconnect; mode 2
    // needs only a disconnect. Any refusal returns with the old mode still in place.
    if (m_spdifInputMode == 1) {
        if (Property(PROP_SPDIF_SENSE_STOP, ROUTE_DIGITAL_IN, ROUTE_DIGITAL_MIX) != kStatusDone)
            return;
        if (Property(PROP_SPDIF_DISCONNECT, ROUTE_DIGITAL_IN, ROUTE_DIGITAL_MIX) != kStatusDone)
            return;
    } else if (m_spdifInputMode == 2) {
        if (Property(PROP_SPDIF_DISCONNECT, ROUTE_DIGITAL_IN, ROUTE_DIGITAL_MIX) != kStatusDone)
            return;
    }
    CRegistryKey key = ServiceKey();
    WriteNumber(key, "SPDIFEnableInput", card_keys::kSpdif, 0);
    // A refused start leaves input off: for mode 2 with the connect refused, both the member and
    // the registry end at 0. Modes other than 1 and 2 are stored without a driver request.
    if (mode == 1) {
        if (Property(PROP_SPDIF_SENSE_START, ROUTE_DIGITAL_IN, ROUTE_DIGITAL_MIX, 2000) != kStatusDone)
            mode = 0;
    } else if (mode == 2) {
        if (Property(PROP_SPDIF_CONNECT, ROUTE_DIGITAL_IN, ROUTE_DIGITAL_MIX) != kStatusDone)
            mode = 0;
    }
    m_spdifInputMode = mode;
    WriteNumber(key, "SPDIFEnableInput", card_keys::kSpdif, mode);
}

BOOL CCardMixer::QuerySpdifInputStatus() {
    // Cleared first so that a failed query leaves both status words at 0.
    m_spdifInputStatus = 0;
    m_spdifInputStatus2 = 0;
    PropertyRequest record;
    record.property = PROP_SPDIF_IN_STATUS;
    record.arg[0] = ROUTE_DIGITAL_IN;
    record.arg[1] = ROUTE_DIGITAL_MIX;
    RequestBuffer buffer(record);
    // Two zeroed words are appended after the record, and their offsets go into arg[2] and arg[3]
    // so the driver fills them inside the same buffer.
    DWORD first = buffer.AppendDword(0);
    DWORD second = buffer.AppendDword(0);
    buffer.As<PropertyRequest>().arg[2] = first;
    buffer.As<PropertyRequest>().arg[3] = second;
    DWORD status = kStatusPending;
    DWORD returned = 0;
    // The output buffer receives only the status word. The input status values are read back out
    // of the request buffer, and TRUE is returned whatever the driver answered.
    DeviceIoControl(DriverHandle(), IOCTL_CARD_PROPERTY, buffer.Data(), buffer.Size(), &status, sizeof status,
                    &returned, nullptr);
    if (status == kStatusDone) {
        m_spdifInputStatus = buffer.DwordAt(first);
        m_spdifInputStatus2 = buffer.DwordAt(second);
    }
    return TRUE;
}

// Connects an output route; done when the request and its second status word both say so.
static bool ConnectOutput(DWORD route, DWORD& secondStatus) {
    PropertyRequest record;
    record.property = PROP_SPDIF_CONNECT;
    record.arg[0] = route;
    record.arg[1] = ROUTE_DIGITAL_OUT;
    RequestBuffer buffer(record);
    // secondStatus is sent as the word's initial value and read back after the call, so the caller
    // sees what the driver left in it.
    DWORD offset = buffer.AppendDword(secondStatus);
    buffer.As<PropertyRequest>().arg[3] = offset;
    DWORD status = kStatusPending;
    DWORD returned = 0;
    DeviceIoControl(CCardMixer::DriverHandle(), IOCTL_CARD_PROPERTY, buffer.Data(), buffer.Size(), &status,
                    sizeof status, &returned, nullptr);
    secondStatus = buffer.DwordAt(offset);
    return status == kStatusDone && secondStatus == 0;
}

void CCardMixer::SetSpdifOutputSource(DWORD source) {
    if (source == m_spdifOutputSource)
        return;
    // A current source outside 1..3 has no route to disconnect. A refused disconnect keeps the old
    // source.
    if (m_spdifOutputSource >= 1 && m_spdifOutputSource <= 3 &&
        Property(PROP_SPDIF_DISCONNECT, RouteOf(m_spdifOutputSource), ROUTE_DIGITAL_OUT) != kStatusDone)
        return;
    CRegistryKey key = ServiceKey();
    WriteNumber(key, "SPDIFOutputSource", card_keys::kSpdif, 0);
    // A failed connect falls back to the main channels. For example, source 2 refused with main
    // channels accepted stores 3, and both refused stores 0. Values outside 1..3 are stored
    // without connecting.
    if (source >= 1 && source <= 3) {
        DWORD second = 0;
        if (ConnectOutput(RouteOf(source), second))
            m_spdifOutputSource = source;
        else
            m_spdifOutputSource = ConnectOutput(ROUTE_MAIN_CHANNELS, second) ? 3 : 0;
    } else {
        m_spdifOutputSource = source;
    }
    WriteNumber(key, "SPDIFOutputSource", card_keys::kSpdif, m_spdifOutputSource);
}

void CCardMixer::SetSpdifCopyPermission(DWORD value) {
    if (value == m_spdifCopyPermission)
        return;
    CRegistryKey key = ServiceKey();
    WriteNumber(key, "SPDIFMixOutputCP", card_keys::kSpdif, value);
    m_spdifCopyPermission = value;
    // The driver takes both output status values plus one, so copy permission 0 with preemphasis 1
    // is sent as 1 and 2. Each setter sends the other's stored value alongside its own.
    Property(PROP_SPDIF_OUT_STATUS, value + 1, m_spdifPreemphasis + 1);
}

void CCardMixer::SetSpdifPreemphasis(DWORD value) {
    if (value == m_spdifPreemphasis)
        return;
    CRegistryKey key = ServiceKey();
    // Preemphasis is stored under the S/PDIF output subkey, apart from the other S/PDIF values.
    WriteNumber(key, "PreemphasisOn", card_keys::kSpdifOut, value);
    m_spdifPreemphasis = value;
    Property(PROP_SPDIF_OUT_STATUS, m_spdifCopyPermission + 1, value + 1);
}

DWORD CCardMixer::GetSpdifCopyPermission() const {
    // With source 1 the stored setting applies. Otherwise the result is bit 4 of the last status
    // from QuerySpdifInputStatus; for example, 0x12 gives 1.
    if (m_spdifOutputSource == 1)
        return m_spdifCopyPermission;
    return (m_spdifInputStatus >> 4) & 1;
}

// ---------------------------------------------------------------- wavetable

BOOL CCardMixer::LoadWavetableSettings() {
    CRegistryKey key = ServiceKey();
    const char* wave = card_keys::kWaveTable;
    SynthRequest probe;
    probe.property = SYNTH_PROBE;
    // The probe's success chooses between the extended and classic synth paths below.
    m_extendedSynth = Synth(IOCTL_CARD_SYNTH_PROBE, probe) == kStatusDone ? 1 : 0;

    if (m_extendedSynth) {
        if (!key.QueryString("OverrideSetFilename", m_customSetFile, sizeof m_customSetFile, wave)) {
            m_useDefaultSet = 1;
            WriteNumber(key, "OverrideDefaultSet", wave, 0);
        }
        DWORD overrideDefault = ReadNumberWritten(key, "OverrideDefaultSet", wave, 0);
        // The stored value is inverted: 0 means the default set is used.
        m_useDefaultSet = overrideDefault == 0 ? 1 : 0;
        // Overriding the default needs a custom file name. With none, the default set is forced
        // and recorded again.
        if (m_customSetFile[0] == '\0' && !m_useDefaultSet) {
            m_useDefaultSet = 1;
            WriteNumber(key, "OverrideDefaultSet", wave, 0);
        }
        m_setResident = ReadNumberWritten(key, "StaticImage", wave, 0);
    }

    m_hwVoiceMin = 16;
    // Hardware voices range from 16 up to 64 on six-channel cards, and up to 48 otherwise.
    m_hwVoiceMax = m_sixChannelCapable ? 64 : 48;
    if (!m_extendedSynth) {
        m_hwVoiceMax = 48;
        SynthRequest read;
        read.property = SYNTH_VOICES_CLASSIC;
        // The classic synth reports its own minimum and current limit. If the read fails, 16 and
        // 24 are used.
        if (Synth(IOCTL_CARD_SYNTH_READ, read) == kStatusDone) {
            m_hwVoiceMin = read.valueA;
            m_hwVoiceLimit = read.valueB;
        } else {
            m_hwVoiceMin = 16;
            m_hwVoiceLimit = 24;
        }
    } else {
        m_hwVoiceLimit = ReadNumberWritten(key, "CurrentHWVoicesLimit", wave, 64);
    }

    m_swVoiceLimit = ReadNumberWritten(key, "CurrentSWVoicesLimit", wave, 256);
    DWORD maxSoft = ReadNumber(key, "MaxSoft", card_keys::kControlPanel, 0);
    // MaxSoft of 0, or missing, allows up to 896 software voices and keeps the stored limit as
    // read. Any other value is clamped to 16..896 (8 gives 16, 1000 gives 896), and the limit is
    // lowered to that maximum if needed.
    if (maxSoft == 0) {
        m_swVoiceMax = 896;
    } else {
        m_swVoiceMax = maxSoft < 16 ? 16 : maxSoft > 896 ? 896 : maxSoft;
        if (m_swVoiceLimit > m_swVoiceMax)
            m_swVoiceLimit = m_swVoiceMax;
    }
    m_swVoiceMin = 16;
    m_voiceAllocation = ReadNumberWritten(key, "VoiceAllocationMethod", wave, 0);
    return TRUE;
}

void CCardMixer::GetHwVoiceRange(DWORD* minimum, DWORD* maximum) const {
    *minimum = m_hwVoiceMin;
    *maximum = m_hwVoiceMax;
}

void CCardMixer::GetSwVoiceRange(DWORD* minimum, DWORD* maximum) const {
    *minimum = m_swVoiceMin;
    *maximum = m_swVoiceMax;
}

void CCardMixer::SetHwVoiceLimit(DWORD limit) {
    // 0 is stored unclamped. Other limits are clamped to the range; for example, 100 with a
    // maximum of 48 gives 48, and 4 gives the minimum.
    if (limit != 0) {
        if (limit > m_hwVoiceMax)
            limit = m_hwVoiceMax;
        else if (limit < m_hwVoiceMin)
            limit = m_hwVoiceMin;
    }
    m_hwVoiceLimit = limit;
    CRegistryKey key = ServiceKey();
    WriteNumber(key, "CurrentHWVoicesLimit", card_keys::kWaveTable, limit);
    SynthRequest probe;
    probe.property = SYNTH_PROBE;
    // The synth is probed on every call to pick the extended or classic request. The minimum is
    // sent along with the limit.
    bool extended = Synth(IOCTL_CARD_SYNTH_PROBE, probe) == kStatusDone;
    SynthRequest write;
    write.property = extended ? SYNTH_VOICES_EXTENDED : SYNTH_VOICES_CLASSIC;
    write.valueA = m_hwVoiceMin;
    write.valueB = limit;
    Synth(IOCTL_CARD_SYNTH_WRITE, write);
}

void CCardMixer::SetSwVoiceLimit(DWORD limit) {
    // 0 ("disabled") and 976 (the MIDI page's highest entry) are taken as they are.
    if (limit != 0 && limit != 976) {
        if (limit > m_swVoiceMax)
            limit = m_swVoiceMax;
        else if (limit < m_swVoiceMin)
            limit = m_swVoiceMin;
    }
    m_swVoiceLimit = limit;
    CRegistryKey key = ServiceKey();
    WriteNumber(key, "CurrentSWVoicesLimit", card_keys::kWaveTable, limit);
}

void CCardMixer::SetVoiceAllocation(DWORD method) {
    // Only methods 0 and 1 are accepted; anything else changes nothing.
    if (method > 1)
        return;
    m_voiceAllocation = method;
    CRegistryKey key = ServiceKey();
    WriteNumber(key, "VoiceAllocationMethod", card_keys::kWaveTable, method);
}

void CCardMixer::SetSetResident(DWORD on) {
    if (on == m_setResident)
        return;
    m_setResident = on;
    CRegistryKey key = ServiceKey();
    WriteNumber(key, "StaticImage", card_keys::kWaveTable, on);
    Property(PROP_SET_RESIDENT, on);
}

void CCardMixer::SetUseDefaultSet(DWORD on) {
    // An empty custom file name forces the default set whatever is asked.
    m_useDefaultSet = m_customSetFile[0] == '\0' ? 1 : on;
    CRegistryKey key = ServiceKey();
    // The registry holds the inverse: 0 when the default set is used, 1 when the custom one is.
    WriteNumber(key, "OverrideDefaultSet", card_keys::kWaveTable, m_useDefaultSet ? 0 : 1);
    // Switching residency away and back makes the driver load the chosen set.
    if (Property(PROP_SET_RESIDENT, 1 - m_setResident) == kStatusDone)
        Property(PROP_SET_RESIDENT, m_setResident);
}

void CCardMixer::SetCustomSetFile(const char* path) {
    // Paths longer than the field are cut to its 255 characters.
    std::strncpy(m_customSetFile, path != nullptr ? path : "", sizeof m_customSetFile - 1);
    // strncpy leaves no terminator when the source fills the copied length, so the last byte is
    // set here. A null path stores an empty name.
    m_customSetFile[sizeof m_customSetFile - 1] = '\0';
    CRegistryKey key = ServiceKey();
    // The same name is written to both values; LoadWavetableSettings reads only
    // OverrideSetFilename.
    key.SetString("OverrideSetFilename0", m_customSetFile, card_keys::kWaveTable);
    key.SetString("OverrideSetFilename", m_customSetFile, card_keys::kWaveTable);
}

// ---------------------------------------------------------------- speakers and switches

void CCardMixer::LoadBasicSettings() {
    ReadBoardInformation();
    OSVERSIONINFOA version;
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);

    // Configuration 3 is used unless Basics holds a 4-byte value.
    DWORD configuration = 3;
    HKEY basics = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, card_keys::kBasics, 0, KEY_READ, &basics) == ERROR_SUCCESS) {
        DWORD stored = 0;
        DWORD size = sizeof stored;
        if (RegQueryValueExA(basics, "Speaker Configuration", nullptr, nullptr, reinterpret_cast<BYTE*>(&stored),
                             &size) == ERROR_SUCCESS &&
            size == sizeof stored)
            configuration = stored;
        RegCloseKey(basics);
    }
    PublishDriverKey(version.dwMajorVersion);
    // Flags 3 make the writer take the configuration read here and also zero the DirectSound
    // Acceleration default. The stepped-down value comes back in configuration and is what the
    // driver then receives.
    WriteSpeakerConfiguration(3, &configuration);
    Property(PROP_SPEAKER_CONFIG, configuration & 0xFF);

    CRegistryKey key = ServiceKey();
    m_spatial3D = ReadNumber(key, "EnableSpatial3D", card_keys::kBasicsSub, 0);
    m_reverb = ReadNumber(key, "EnableReverb", card_keys::kBasicsSub, 0);
    m_mp3Acceleration = ReadNumber(key, "EnableMP3Acceleration", card_keys::kBasicsSub, 0);
    m_stereoExpansion = ReadNumber(key, "EnableStereoExpansion", card_keys::kBasicsSub, 0);
    CRegistryKey vantora;
    vantora.SetRoot(HKEY_LOCAL_MACHINE, card_keys::kAudio3DSettings);
    m_splashScreen = 0;
    if (!vantora.QueryDword("SplashScreen", &m_splashScreen))
        m_splashScreen = 0;
    // The same key object is re-rooted, and NearFX is read from its vtds3d subkey. A failed read
    // stores 0.
    vantora.SetRoot(HKEY_LOCAL_MACHINE, card_keys::kVantora);
    if (!vantora.QueryDword("NearFX", &m_nearFx, "vtds3d"))
        m_nearFx = 0;
}

BOOL CCardMixer::WriteSpeakerConfiguration(DWORD flags, DWORD* configuration) {
    char driverKey[512] = "";
    HKEY basics = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, card_keys::kBasics, 0, KEY_READ, &basics) == ERROR_SUCCESS) {
        // One byte is held back so the zero-filled buffer stays terminated when the value fills
        // it.
        DWORD size = sizeof driverKey - 1;
        if (RegQueryValueExA(basics, "DriverKey", nullptr, nullptr, reinterpret_cast<BYTE*>(driverKey), &size) !=
            ERROR_SUCCESS)
            driverKey[0] = '\0';
        RegCloseKey(basics);
    }

    // Bit 0 of flags selects the passed configuration. Otherwise the last applied one, kept in
    // m_speakerConfig[1], is reused.
    DWORD c = (flags & 1) ? *configuration : m_speakerConfig[1];
    const DWORD geometry = (c >> 16) & 0xFF;
    DWORD low = c & 0xFF;
    DWORD type;
    // Unsupported layouts step down: 5 or 6 without six-channel support becomes 3, and 3 without
    // quad support becomes 4.
    if ((low == 5 || low == 6) && !m_sixChannelCapable)
        low = 3;
    if (low == 3 && !m_quadCapable)
        low = 4;
    // Each layout gets a fixed low byte and speaker type. For example, 0x00050005 on a card with
    // neither six-channel nor quad support steps down to 4 and becomes 0x00050004 with type 1. A
    // plain 2 has no geometry and becomes 20 * 65536 + 4 = 0x00140004.
    if (low == 1) {
        c = geometry * 65536 + 1;
        type = 0;
    } else if (low == 5 || low == 6) {
        c = geometry * 65536 + 6;
        type = 10;
    } else if (low == 3) {
        c = geometry * 65536 + 3;
        type = 8;
    } else {
        c = (geometry != 0 ? geometry : 20) * 65536 + 4;
        type = 1;
    }

    // The DirectSound values are written only when Basics names the driver key. Bit 1 of flags
    // also zeroes the Acceleration default.
    if (driverKey[0] != '\0') {
        const std::string base = driverKey;
        RegistryWrite((base + "\\DirectSound\\Speaker Configuration").c_str(), "Speaker Configuration",
                      REGWRITE_NUMBER, &c, 4);
        RegistryWrite((base + "\\DirectSound\\Speaker Type").c_str(), "Speaker Type", REGWRITE_NUMBER, &type, 4);
        if (flags & 2) {
            DWORD zero = 0;
            RegistryWrite((base + "\\DirectSound\\Mixer Defaults").c_str(), "Acceleration", REGWRITE_NUMBER, &zero, 4);
        }
    }
    RegistryWrite(card_keys::kBasics, "Speaker Configuration", REGWRITE_NUMBER, &c, 4);
    *configuration = c;
    // Both slots hold the stepped-down value, so a later call with flag bit 0 clear reuses it.
    m_speakerConfig[0] = c;
    m_speakerConfig[1] = c;
    BOOL result = FALSE;
    Property(PROP_SPEAKER_CONFIG, c & 0xFF, 0, 0, 0, &result);
    return result;
}

BOOL CCardMixer::SetSpeakerConfiguration(DWORD configuration) { return WriteSpeakerConfiguration(1, &configuration); }

void CCardMixer::SetStereoExpansion(DWORD on) {
    if (on == m_stereoExpansion)
        return;
    // The member changes before the driver answers. The registry is written only if the driver
    // accepts the request.
    m_stereoExpansion = on;
    if (Property(on ? PROP_STEREO_EXPANSION_ON : PROP_STEREO_EXPANSION_OFF) == kStatusDone) {
        CRegistryKey key = ServiceKey();
        WriteNumber(key, "EnableStereoExpansion", card_keys::kBasicsSub, on);
    }
}

void CCardMixer::SetSpatial3D(DWORD on) {
    // Spatial 3D, reverb and MP3 acceleration are only recorded in the registry; no driver request
    // is sent.
    m_spatial3D = on;
    CRegistryKey key = ServiceKey();
    WriteNumber(key, "EnableSpatial3D", card_keys::kBasicsSub, on);
}

void CCardMixer::SetReverb(DWORD on) {
    m_reverb = on;
    CRegistryKey key = ServiceKey();
    WriteNumber(key, "EnableReverb", card_keys::kBasicsSub, on);
}

void CCardMixer::SetMp3Acceleration(DWORD on) {
    m_mp3Acceleration = on;
    CRegistryKey key = ServiceKey();
    WriteNumber(key, "EnableMP3Acceleration", card_keys::kBasicsSub, on);
}

void CCardMixer::SetNearFx(DWORD on) {
    m_nearFx = on;
    CRegistryKey key;
    key.SetRoot(HKEY_LOCAL_MACHINE, card_keys::kVantora);
    key.SetDword("NearFX", on, "vtds3d");
}

void CCardMixer::SetSplashScreen(DWORD on) {
    m_splashScreen = on;
    CRegistryKey key;
    key.SetRoot(HKEY_LOCAL_MACHINE, card_keys::kAudio3DSettings);
    key.SetDword("SplashScreen", on);
}

// ---------------------------------------------------------------- echo cancellation, hotkeys

void CCardMixer::SetAecMode(DWORD mode) {
    // Modes above 2 are ignored.
    if (mode > 2)
        return;
    m_aecMode = mode;
    CRegistryKey key = ServiceKey();
    WriteNumber(key, "AECState", card_keys::kAec, mode);
    Property(PROP_AEC_MODE, mode);
}

void CCardMixer::TransferAecMode(BOOL load) {
    CRegistryKey key = ServiceKey();
    // A nonzero load reads the mode, which is 0 when missing. Otherwise the member is stored.
    if (load)
        m_aecMode = ReadNumber(key, "AECState", card_keys::kAec, 0);
    else
        WriteNumber(key, "AECState", card_keys::kAec, m_aecMode);
}

DWORD CCardMixer::GetGlobalHotKeys() {
    CRegistryKey key = ServiceKey();
    return ReadNumber(key, "GlobalHotKeys", card_keys::kControlPanel, 0);
}

void CCardMixer::SetGlobalHotKeys(DWORD value) {
    CRegistryKey key = ServiceKey();
    WriteNumber(key, "GlobalHotKeys", card_keys::kControlPanel, value);
}
