#pragma once
// The program's string table: texts by resource id. English for now; the other languages
// extend the same table by id.

#include "platform/core/WinTypes.h"

namespace res {

// String ids used outside the pages.
constexpr UINT IDS_PRODUCT_NAME = 130;
constexpr UINT IDS_PHONES = 4090;
constexpr UINT IDS_FRONT = 5000;
constexpr UINT IDS_MASTER = 5001;
constexpr UINT IDS_REAR = 5002;
constexpr UINT IDS_WAVE = 5003;
constexpr UINT IDS_SYNTH = 5004;
constexpr UINT IDS_MIC = 5005;
constexpr UINT IDS_LINE = 5006;
constexpr UINT IDS_AUX = 5007;
constexpr UINT IDS_MIX = 5008;
constexpr UINT IDS_CD = 5014;

// The text of a string id, or null when the table has none.
const char* FindString(UINT id);

}  // namespace res

// Copies the text of a string id into buffer (cut to capacity - 1 characters and terminated);
// returns the number of characters copied, 0 when the table has no such string.
int LoadStringA(UINT id, char* buffer, int capacity);
