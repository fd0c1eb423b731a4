/*
 * Looks up program texts by resource id in a table kept in ascending id order, using a binary
 * search. LoadStringA copies a found text into the caller's buffer, cut to fit and terminated.
 */
#include "res/Strings.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace res {

namespace {

struct Entry {
    UINT id;
    const char* text;
};

// Sorted by id.
constexpr Entry kEnglish[] = {
    {IDS_PRODUCT_NAME, "Quelmark DA461z Audio"},
    {IDS_PHONES, "Phones"},
    {IDS_FRONT, "Front"},
    {IDS_MASTER, "Master"},
    {IDS_REAR, "Rear"},
    {IDS_WAVE, "Wave"},
    {IDS_SYNTH, "Synth"},
    {IDS_MIC, "Mic"},
    {IDS_LINE, "Line"},
    {IDS_AUX, "Aux"},
    {IDS_MIX, "Mix"},
    {IDS_CD, "CD"},
};

}  // namespace

// lower_bound finds the first entry whose id is not less than the one wanted. Only an exact match
// counts, so an id between two entries yields null.
const char* FindString(UINT id) {
    auto it = std::lower_bound(std::begin(kEnglish), std::end(kEnglish), id,
                               [](const Entry& e, UINT wanted) { return e.id < wanted; });
    return it != std::end(kEnglish) && it->id == id ? it->text : nullptr;
}

}  // namespace res

int LoadStringA(UINT id, char* buffer, int capacity) {
    const char* text = res::FindString(id);
    if (text == nullptr || buffer == nullptr || capacity <= 0)
        return 0;
    // For example, "Master" with capacity 4 copies "Mas" and returns 3; capacity 1 copies nothing
    // and returns 0.
    size_t n = std::min(std::strlen(text), static_cast<size_t>(capacity - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
