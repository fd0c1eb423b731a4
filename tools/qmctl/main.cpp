// qmctl: the command-line companion of the control panel.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>

#include "tools/qmctl/Verb.h"

namespace {

// One line per verb, its name padded to eight columns, in the order AllVerbs gives.
void PrintUsage(std::FILE* out) {
    std::fprintf(out, "usage: qmctl VERB [ARGS...]\n       qmctl VERB --help\n\nverbs:\n");
    for (const auto& verb : qmctl::AllVerbs())
        std::fprintf(out, "  %-8s %s\n", verb.name, verb.synopsis);
}

}  // namespace

int main(int argc, char** argv) {
    // With no verb, usage goes to stderr with status 2, the same status as any other usage error.
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(stdout);
        return 0;
    }
    if (name == "--version") {
        std::printf("qmctl 0.1.0\n");
        return 0;
    }
    // A linear scan in which the first verb with a matching name runs.
    for (const auto& verb : qmctl::AllVerbs()) {
        if (name != verb.name)
            continue;
        qmctl::Args args(argv + 2, argv + argc);
        // A --help or -h anywhere after the verb prints its help with status 0 instead of running
        // it. For example, "qmctl set Wave/volume --help" prints help.
        for (const auto& a : args) {
            if (a == "--help" || a == "-h") {
                std::printf("%s", verb.help);
                return 0;
            }
        }
        try {
            return verb.run(args);
        } catch (const qmctl::UsageError& e) {
            std::fprintf(stderr, "qmctl %s: %s\n", verb.name, e.what());
            return 2;
        }
    }
    std::fprintf(stderr, "qmctl: unknown verb '%s' (see qmctl --help)\n", name.c_str());
    return 2;
}
