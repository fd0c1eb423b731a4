/*
 * Opens the card object by the product name from the string resources and turns failure into a
 * one-line UsageError.
 */
#include "tools/qmctl/CardTarget.h"

#include <string>

#include "res/Strings.h"
#include "tools/qmctl/Verb.h"

namespace qmctl {

void OpenCard(CCardMixer& card) {
    const char* product = res::FindString(res::IDS_PRODUCT_NAME);
    if (!card.OpenCard(product))
        throw UsageError(std::string("cannot open the card '") + product + "': its mixer device or its driver is missing");
}

}  // namespace qmctl
