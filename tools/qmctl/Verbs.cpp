#include "tools/qmctl/Verb.h"

namespace qmctl {

// One line per verb, in the order "qmctl --help" lists them.
const std::vector<Verb>& AllVerbs() {
    static const std::vector<Verb> verbs = {
    };
    return verbs;
}

}  // namespace qmctl
