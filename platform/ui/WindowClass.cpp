/*
 * Keeps one registry of window classes keyed by the lower-cased name, so lookups ignore case and
 * registering a name again replaces the old entry. The standard classes are added the first time
 * the registry is reached, from either entry point.
 */
#include "platform/ui/WindowClass.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace qm::ui {

namespace {

std::string Folded(const std::string& name) {
    std::string out = name;
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::map<std::string, WindowClassInfo>& Classes() {
    static std::map<std::string, WindowClassInfo> classes;
    static bool standard = false;
    if (!standard) {
        // The dialog class and the standard controls exist from the start, as on the platform.
        standard = true;
        // The flag is already set, so any registration made during this call gets the map back
        // instead of recursing.
        RegisterStandardClasses();
    }
    return classes;
}

}  // namespace

void RegisterWindowClass(const WindowClassInfo& info) { Classes()[Folded(info.name)] = info; }

const WindowClassInfo* FindWindowClass(const std::string& name) {
    auto it = Classes().find(Folded(name));
    return it == Classes().end() ? nullptr : &it->second;
}

}  // namespace qm::ui

BOOL AfxRegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName) return FALSE;
    WindowClassInfo info;
    info.name = wc->lpszClassName;
    info.style = wc->style;
    info.cursor = wc->hCursor;
    // The record stores a COLOR_* index plus one: 6 becomes 5, while 0 or less becomes
    // kNoBackground.
    info.background = wc->hbrBackground > 0 ? wc->hbrBackground - 1 : kNoBackground;
    qm::ui::RegisterWindowClass(info);
    return TRUE;
}
