// The mixer block of settings files. Reading and writing it belongs with the rest of the
// settings-file format, in settings/MixerSettingsFile.

#include "mixer/Mixer.h"
#include "settings/MixerSettingsFile.h"

BOOL CMixer::LoadSettings(std::FILE* file) {
    return LoadMixerBlock(*this, file);
}

BOOL CMixer::SaveSettings(std::FILE* file) {
    return SaveMixerBlock(*this, file);
}
