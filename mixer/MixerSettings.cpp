// The mixer block of settings files. Reading and writing it belongs with the rest of the
// settings-file format; until that is in, a mixer has no block to offer and reports failure,
// so a caller never takes an empty file for a saved one.

#include "mixer/Mixer.h"

BOOL CMixer::LoadSettings(std::FILE*) {
    return FALSE;
}

BOOL CMixer::SaveSettings(std::FILE*) {
    return FALSE;
}
