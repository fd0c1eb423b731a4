// qmctl save, load and card as a user runs them: real processes on the test's own store.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sys/Registry.h"

namespace {

// status stays -1 when qmctl did not exit normally, so it never equals 0 or 2.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Returns an empty string for a file that cannot be opened. Binary mode keeps the "\r\n" line ends
// that the saved-file checks look for.
std::string Slurp(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Runs qmctl with the arguments (a shell word list) and collects its output.
Result Qmctl(const std::string& arguments) {
    // Names carry the process id so concurrent test runs do not share output files. The arguments
    // reach the shell unquoted, so each case is written as shell words.
    const std::string base = "/tmp/qmctl_card_test." + std::to_string(getpid());
    const std::string command =
        std::string(QMCTL_PATH) + " " + arguments + " >" + base + ".out 2>" + base + ".err";
    Result run;
    int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Slurp(base + ".out");
    run.err = Slurp(base + ".err");
    std::remove((base + ".out").c_str());
    std::remove((base + ".err").c_str());
    return run;
}

class CardVerbsTest : public ::testing::Test {
protected:
    // Deleting both top keys starts each test from an empty store, and the settings file is
    // removed so that save starts with no file there.
    void SetUp() override {
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, "SYSTEM");
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE");
        file = "/tmp/qmctl_card_test." + std::to_string(getpid()) + ".msp";
        std::remove(file.c_str());
    }
    void TearDown() override { std::remove(file.c_str()); }
    std::string file;
};

// Band 0 is never set directly; its expected value follows from choosing the preset.
TEST_F(CardVerbsTest, ChangesShowAndSurviveASettingsFile) {
    Result set = Qmctl("card eq on eq-preset Rock scheme Stage voices-sw 128 spdif-in-mode auto");
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(Qmctl("card eq").out, "eq                   on\n");
    EXPECT_EQ(Qmctl("card eq-band-0").out, "eq-band-0            5\n");
    ASSERT_EQ(Qmctl("save " + file).status, 0);
    const std::string saved = Slurp(file);
    EXPECT_NE(saved.find("EQPresetName Rock\r\n"), std::string::npos);
    // The file records the scan mode by number, not by the word given on the command line.
    EXPECT_NE(saved.find("SPDIFInScanMode 1\r\n"), std::string::npos);

    // A fresh store, then the file.
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, "SYSTEM");
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE");
    // eq reads off after the wipe, which shows that the later "on" comes from the load.
    EXPECT_EQ(Qmctl("card eq").out, "eq                   off\n");
    Result load = Qmctl("load " + file);
    ASSERT_EQ(load.status, 0) << load.err;
    EXPECT_EQ(Qmctl("card eq").out, "eq                   on\n");
    EXPECT_EQ(Qmctl("card voices-sw").out, "voices-sw            128 (16..896)\n");
    EXPECT_EQ(Qmctl("card spdif-in-mode").out, "spdif-in-mode        auto\n");
    EXPECT_EQ(Qmctl("card eq-band-0").out, "eq-band-0            5\n");
    EXPECT_EQ(Qmctl("card --help").status, 0);
}

// Each bad case must exit 2, write exactly one stderr line starting "qmctl ", print nothing on
// stdout and leave the card output unchanged. The save beforehand leaves a file for the final
// check.
TEST_F(CardVerbsTest, BadInputIsOneLineExitTwoAndChangesNothing) {
    ASSERT_EQ(Qmctl("card").status, 0);
    const std::string before = Qmctl("card").out;
    ASSERT_EQ(Qmctl("save " + file).status, 0);
    const std::string cases[] = {
        "card bogus 1",
        "card eq on eq-preset Nope",
        "card eq on eq-band-3 11",
        "card eq on spdif-in-mode sometimes",
        "card eq on eq-preset",
        "card spdif-in-signal 1",
        "card voices-hw many",
        "load /tmp/qmctl_card_test_missing.msp",
        "load /tmp",
        "load",
        "load a b",
        "save",
        "save /nonexistent-dir/x.msp",
    };
    for (const std::string& args : cases) {
        Result run = Qmctl(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << args << ": " << run.err;
        EXPECT_EQ(run.err.rfind("qmctl ", 0), 0u) << run.err;
        EXPECT_TRUE(run.out.empty()) << args;
        EXPECT_EQ(Qmctl("card").out, before) << args;
    }
    // A failed save leaves an existing file as it was.
    const std::string kept = Slurp(file);
    // The existing settings file is used as a directory, so opening the temporary file fails, and
    // the earlier file must stay byte-for-byte the same.
    EXPECT_EQ(Qmctl("save " + file + "/sub").status, 2);
    EXPECT_EQ(Slurp(file), kept);
}

}  // namespace
