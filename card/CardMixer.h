#pragma once
// The card object: the card's mixer device (it is a CWssMixer) plus the private request channel
// to the card driver and the driver's settings kept in the registry: equalizer presets, source
// positioning schemes, S/PDIF, wavetable, 3D, speaker, echo-cancellation and hotkey switches,
// and the card block of settings files.
//
// Pages read the public fields directly; every change goes through an operation. Operations
// return non-zero for success; a refused driver request or a failed registry access leaves the
// previous value and shows nothing.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mixer/WssMixer.h"
#include "platform/dev/DeviceIo.h"
#include "platform/dev/DriverRequests.h"

class CCardMixer : public CWssMixer {
public:
    CCardMixer();
    ~CCardMixer() override;

    // Opens the mixer device by name, then the driver, then loads every card setting and
    // renames the mixer lines in the user's language. False when the mixer device or the
    // driver cannot be opened.
    BOOL OpenCard(const char* deviceName);
    // Finds the first device interface of the card driver's class and opens it;
    // INVALID_HANDLE_VALUE on failure.
    static HANDLE FindCardDevice();
    // The process-wide driver handle (INVALID_HANDLE_VALUE while closed).
    static HANDLE DriverHandle();

    // Settings files: the card block, then the mixer block.
    BOOL LoadSettings(std::FILE* file) override;
    BOOL SaveSettings(std::FILE* file) override;

    // --- equalizer ---
    void SetEqEnabled(DWORD on);
    DWORD IsEqEnabled();
    void SetEqPeakMeters(DWORD on);
    DWORD GetEqPeakMeters();
    int SetBandGain(int band, int gain);
    int GetBandGain(int band) const;
    BOOL ReadEqLevels(DWORD* levels, int count);
    int GetPresetCount() const { return static_cast<int>(m_presetNames.size()); }
    const char* GetPresetName(int index) const;
    BOOL LoadPreset(const char* name, BOOL apply);
    BOOL SavePreset(const char* name);
    BOOL DeletePreset(const char* name);
    BOOL HasNamedCurrentSet();
    BOOL ApplyEqualizer();

    // --- source positioning ---
    BOOL SendSourcePosition(int source, int balance, int fader);
    int SaveScheme(const BYTE* balance, const BYTE* fader, int size, const char* name);
    BOOL LoadScheme(BYTE* balance, BYTE* fader, int size, const char* name);
    BOOL SelectScheme(const char* name);
    BOOL DeleteScheme(const char* name);
    int GetSchemeCount() const { return static_cast<int>(m_schemeNames.size()); }
    const char* GetSchemeName(int index) const;
    BOOL SetSchemeFlags(DWORD flags, const char* name);
    BOOL GetSchemeFlags(DWORD* flags);
    BOOL IsSchemeUnchanged();

    // --- S/PDIF ---
    BOOL LoadSpdifSettings();
    BOOL SaveSpdifSettings();
    void SetSpdifInputMode(DWORD mode);
    BOOL QuerySpdifInputStatus();
    void SetSpdifOutputSource(DWORD source);
    void SetSpdifCopyPermission(DWORD value);
    void SetSpdifPreemphasis(DWORD value);
    BOOL IsCopyPermissionSettable() const { return m_spdifOutputSource == 1; }
    DWORD GetSpdifCopyPermission() const;

    // --- wavetable ---
    BOOL LoadWavetableSettings();
    void GetHwVoiceRange(DWORD* minimum, DWORD* maximum) const;
    void SetHwVoiceLimit(DWORD limit);
    void GetSwVoiceRange(DWORD* minimum, DWORD* maximum) const;
    void SetSwVoiceLimit(DWORD limit);
    void SetVoiceAllocation(DWORD method);
    void SetSetResident(DWORD on);
    void SetUseDefaultSet(DWORD on);
    void SetCustomSetFile(const char* path);

    // --- speakers, 3D and basic switches ---
    BOOL SetSpeakerConfiguration(DWORD configuration);
    void SetStereoExpansion(DWORD on);
    void SetSpatial3D(DWORD on);
    void SetReverb(DWORD on);
    void SetMp3Acceleration(DWORD on);
    void SetNearFx(DWORD on);
    void SetSplashScreen(DWORD on);

    // --- echo cancellation and hotkeys ---
    void SetAecMode(DWORD mode);
    void TransferAecMode(BOOL load);
    DWORD GetGlobalHotKeys();
    void SetGlobalHotKeys(DWORD value);

    // Sends the driver's device key (below HKEY_LOCAL_MACHINE) to the driver, which stores it as
    // "DriverKey"; majorVersion picks the older systems' class key (4) or the enumeration key.
    void PublishDriverKey(DWORD majorVersion);

    // --- fields (read by the pages) ---
    std::string m_schemeName;
    std::vector<std::string> m_schemeNames;
    std::vector<std::string> m_presetNames;
    std::string m_presetName;
    DWORD m_eqOn = 0;
    DWORD m_peakMetersOn = 0;
    DWORD m_maxBandCount = 10;
    DWORD m_bandCount = 10;
    std::unique_ptr<WORD[]> m_frequencyTable;
    std::unique_ptr<WORD[]> m_bandwidthTable;
    std::unique_ptr<signed char[]> m_gainTable;
    DWORD m_spdifInputMode = 0;
    DWORD m_spdifInputStatus = 0;
    DWORD m_spdifInputStatus2 = 0;
    DWORD m_spdifOutputSource = 0;
    DWORD m_spdifCopyPermission = 0;
    DWORD m_spdifPreemphasis = 0;
    DWORD m_extendedSynth = 0;
    DWORD m_voiceAllocation = 0;
    DWORD m_useDefaultSet = 1;
    DWORD m_setResident = 0;
    char m_customSetFile[256] = {};
    DWORD m_hwVoiceLimit = 0, m_hwVoiceMin = 0, m_hwVoiceMax = 0;
    DWORD m_swVoiceLimit = 0, m_swVoiceMax = 0, m_swVoiceMin = 0;
    DWORD m_quadCapable = 0;
    DWORD m_sixChannelCapable = 0;
    DWORD m_speakerConfig[2] = {};
    DWORD m_aecMode = 0;
    DWORD m_spatial3D = 0, m_stereoExpansion = 0, m_splashScreen = 0;
    DWORD m_splashOptionOffered = 0;
    DWORD m_nearFx = 0, m_mp3Acceleration = 0, m_reverb = 0;

    // The tables hold this many bands whatever the band count, so that callers working with
    // the page's ten bands never reach past them.
    static constexpr DWORD kTableBands = 10;

private:
    // Requests; each returns the status word (0 = done).
    static DWORD Property(DWORD id, DWORD a1 = 0, DWORD a2 = 0, DWORD a3 = 0, DWORD a4 = 0,
                          BOOL* callResult = nullptr);
    static DWORD Synth(DWORD code, qm::dev::SynthRequest& request);
    static BOOL RegistryWrite(const char* keyPath, const char* valueName, DWORD kind, const void* data, DWORD size);

    void ReadBoardInformation();
    void LoadBasicSettings();
    BOOL WriteSpeakerConfiguration(DWORD flags, DWORD* configuration);
    void RenameMixerLines();

    std::string BandFolder();  // may change the band count to 2
    BOOL ListPresets(const char* name, BOOL* found);
    BOOL ListSchemes();
    void AllocateTables();
    void FreeTables();

    // The S/PDIF fields hold what the registry held (LoadSpdifSettings ran). Until then the
    // destructor must not store them: they are only the constructor's zeros.
    bool m_spdifLoaded = false;
};
