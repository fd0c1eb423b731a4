#include "tools/qmctl/Verb.h"

namespace qmctl {

extern const Verb kVerbTestTone;

// One line per verb, in the order "qmctl --help" lists them.
const std::vector<Verb>& AllVerbs() {
    static const std::vector<Verb> verbs = {
        kVerbTestTone,
    };
    return verbs;
}

}  // namespace qmctl
