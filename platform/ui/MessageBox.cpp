#include <cstdio>

#include "platform/ui/Window.h"

namespace {

// The answer a user pressing Enter would give: the default button of the box's type.
int DefaultAnswer(UINT type) {
    static const int kButtons[][3] = {
        {IDOK, IDOK, IDOK},                // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},        // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},      // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},           // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},               // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL},     // MB_RETRYCANCEL
    };
    UINT kind = type & MB_TYPEMASK;
    if (kind > 5) kind = 0;
    UINT def = (type & MB_DEFMASK) >> 8;
    if (def > 2) def = 0;
    return kButtons[kind][def];
}

}  // namespace

int MessageBox(HWND /*owner*/, const char* text, const char* caption, UINT type) {
    if (caption && *caption)
        std::fprintf(stderr, "%s: %s\n", caption, text ? text : "");
    else
        std::fprintf(stderr, "%s\n", text ? text : "");
    std::fflush(stderr);
    return DefaultAnswer(type);
}

int AfxMessageBox(const char* text, UINT type) { return MessageBox(nullptr, text, nullptr, type); }
