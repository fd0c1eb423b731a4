#pragma once
// Opening the card object for the card verbs (save, load, card), the way the panel opens it.

#include "card/CardMixer.h"

namespace qmctl {

// Opens the card by the product name; throws UsageError with one line when it cannot be opened.
void OpenCard(CCardMixer& card);

}  // namespace qmctl
