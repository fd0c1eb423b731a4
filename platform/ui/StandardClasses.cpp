#include "platform/ui/WindowClass.h"

namespace qm::ui {

void RegisterDialogClass();

void RegisterStandardClasses() {
    RegisterDialogClass();
}

}  // namespace qm::ui
