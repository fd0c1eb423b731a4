// Dialog fonts and the dialog base units derived from them.

#include <map>
#include <utility>

#include "platform/gfx/CDC.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Dialog.h"

namespace qm::ui {

namespace {

// Fonts live as long as the process: every control of every dialog may point at them.
const CFont& SharedFont(const std::string& name, int points) {
    static std::map<std::pair<std::string, int>, CFont> fonts;
    auto key = std::make_pair(name, points);
    auto it = fonts.find(key);
    if (it == fonts.end()) {
        it = fonts.emplace(key, CFont()).first;
        it->second.CreatePointFont(points * 10, name.c_str());
    }
    return it->second;
}

}  // namespace

SIZE DialogBaseUnits(const std::string& fontName, int pointSize) {
    static std::map<std::pair<std::string, int>, SIZE> cache;
    auto key = std::make_pair(fontName, pointSize);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // The average width of the 52 letters, rounded, and the font's height: how the platform
    // derives a dialog font's base units.
    CBitmap scratch(1, 1);
    CDC dc(&scratch);
    dc.SelectObject(SharedFont(fontName, pointSize));
    SIZE letters = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    SIZE units{(letters.cx / 26 + 1) / 2, tm.tmHeight};
    if (units.cx <= 0 || units.cy <= 0) units = SIZE{6, 13};  // no font at all: the classic values
    cache[key] = units;
    return units;
}

const void* DialogFont(const std::string& fontName, int pointSize) { return &SharedFont(fontName, pointSize); }

}  // namespace qm::ui
