/*
 * Registers the dialog, button, static, trackbar, tab and status bar window classes through one
 * call, each by its own registration function.
 */
#include "platform/ui/WindowClass.h"

namespace qm::ui {

void RegisterDialogClass();
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterTrackbarClass();
void RegisterTabClass();
void RegisterStatusBarClass();

void RegisterStandardClasses() {
    RegisterDialogClass();
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterTrackbarClass();
    RegisterTabClass();
    RegisterStatusBarClass();
}

}  // namespace qm::ui
