#pragma once
// The verbs of qmctl. Each verb lives in its own Verb*.cpp and is listed in Verbs.cpp.

#include <stdexcept>
#include <string>
#include <vector>

namespace qmctl {

// A usage or input error: qmctl prints "qmctl: <what>" on stderr and exits with status 2,
// having changed nothing.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Args = std::vector<std::string>;

struct Verb {
    const char* name;
    const char* synopsis;  // one line after the verb name, shown by "qmctl --help"
    const char* help;      // the full text of "qmctl VERB --help"
    int (*run)(const Args& args);  // exit status; throws UsageError for bad input
};

const std::vector<Verb>& AllVerbs();

// Parses a whole decimal or 0x-prefixed number, or throws UsageError naming what.
long long ParseNumber(const std::string& text, const std::string& what);

}  // namespace qmctl
