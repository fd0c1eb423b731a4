#include "tools/qmctl/Verb.h"

namespace qmctl {

extern const Verb kListVerb;
extern const Verb kGetVerb;
extern const Verb kSetVerb;

// One line per verb, in the order "qmctl --help" lists them.
const std::vector<Verb>& AllVerbs() {
    static const std::vector<Verb> verbs = {
        kListVerb,
        kGetVerb,
        kSetVerb,
    };
    return verbs;
}

}  // namespace qmctl
