#include "platform/ui/Dialog.h"

namespace qm::ui {

SIZE DialogBaseUnits(const std::string&, int) { return SIZE{6, 13}; }

const void* DialogFont(const std::string&, int) { return nullptr; }

}  // namespace qm::ui
