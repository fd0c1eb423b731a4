#include "tools/qmctl/Verb.h"

namespace qmctl {

// Each Verb*.cpp defines one of these.
extern const Verb kListVerb;
extern const Verb kGetVerb;
extern const Verb kSetVerb;
extern const Verb kRegVerb;
extern const Verb kTestToneVerb;

// One line per verb, in the order "qmctl --help" lists them.
const std::vector<Verb>& AllVerbs() {
    static const std::vector<Verb> verbs = {
        kListVerb,
        kGetVerb,
        kSetVerb,
        kRegVerb,
        kTestToneVerb,
    };
    return verbs;
}

}  // namespace qmctl
