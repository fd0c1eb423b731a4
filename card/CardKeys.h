/*
 * Registry paths used by the card code: four full keys and two software keys, plus subpaths
 * relative to kService. The equalization, positioning and basics keys spell out the kService
 * prefix in full, so changing the service path means changing each of them.
 */
#pragma once
// Registry keys shared with the card driver, below HKEY_LOCAL_MACHINE.

namespace card_keys {

constexpr const char* kService = "SYSTEM\\CurrentControlSet\\Services\\vizozez\\DA461z";
constexpr const char* kEqualization = "SYSTEM\\CurrentControlSet\\Services\\vizozez\\DA461z\\Algorithms\\Equalization";
constexpr const char* kPositioning =
    "SYSTEM\\CurrentControlSet\\Services\\vizozez\\DA461z\\Algorithms\\Source Positioning";
constexpr const char* kBasics = "SYSTEM\\CurrentControlSet\\Services\\vizozez\\DA461z\\Algorithms\\Basics";
// Subpaths of kService.
constexpr const char* kSpdif = "Algorithms\\SPDIF";
constexpr const char* kSpdifOut = "Algorithms\\SPDIF\\OUT";
constexpr const char* kWaveTable = "Algorithms\\WaveTable";
constexpr const char* kBasicsSub = "Algorithms\\Basics";
constexpr const char* kAec = "Algorithms\\AEC";
constexpr const char* kControlPanel = "ControlPanel";

constexpr const char* kVantora = "Software\\Vantora";
constexpr const char* kAudio3DSettings = "Software\\Vantora\\Audio3D\\Settings";

}  // namespace card_keys
