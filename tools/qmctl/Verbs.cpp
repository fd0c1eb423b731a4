#include "tools/qmctl/Verb.h"

namespace qmctl {

// Each Verb*.cpp defines one of these.
extern const Verb kListVerb;
extern const Verb kGetVerb;
extern const Verb kSetVerb;
extern const Verb kRegVerb;
extern const Verb kSaveVerb;
extern const Verb kLoadVerb;
extern const Verb kCardVerb;
extern const Verb kTestToneVerb;

// One line per verb, in the order "qmctl --help" lists them.
const std::vector<Verb>& AllVerbs() {
    static const std::vector<Verb> verbs = {
        kListVerb,
        kGetVerb,
        kSetVerb,
        kRegVerb,
        kSaveVerb,
        kLoadVerb,
        kCardVerb,
        kTestToneVerb,
    };
    return verbs;
}

}  // namespace qmctl
