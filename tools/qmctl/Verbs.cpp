#include "tools/qmctl/Verb.h"

namespace qmctl {

// Each Verb*.cpp defines one of these.
extern const Verb kListVerb;
extern const Verb kGetVerb;
extern const Verb kSetVerb;
extern const Verb kRegVerb;

// One line per verb, in the order "qmctl --help" lists them.
const std::vector<Verb>& AllVerbs() {
    static const std::vector<Verb> verbs = {
        kListVerb,
        kGetVerb,
        kSetVerb,
        kRegVerb,
    };
    return verbs;
}

}  // namespace qmctl
