#include "tools/qmctl/Verb.h"

namespace qmctl {

// Each Verb*.cpp defines one of these.
extern const Verb kRegVerb;

// One line per verb, in the order "qmctl --help" lists them.
const std::vector<Verb>& AllVerbs() {
    static const std::vector<Verb> verbs = {
        kRegVerb,
    };
    return verbs;
}

}  // namespace qmctl
