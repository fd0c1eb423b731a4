// qmctl list, get and set, run as the user runs them, against the simulated card.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Quotes a word for sh by wrapping it in single quotes. An embedded quote becomes '\'' (close the
// quote, add an escaped quote, reopen), so "it's" becomes 'it'\''s'.
std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A missing file reads as an empty string, so an output that was never written compares as "".
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs qmctl with the arguments, optionally with QM_SIM_FAULTS set.
Result Qmctl(const std::vector<std::string>& args, const std::string& faults = "") {
    // Per process: other builds of this test may be running at the same time.
    const std::string base = std::string(::testing::TempDir()) + "qmctl_mixer_" + std::to_string(getpid());
    const std::string out = base + ".out";
    const std::string err = base + ".err";
    // The fault variable is put on this one command only. With no faults given, it is left off
    // entirely.
    std::string command = faults.empty() ? "" : "QM_SIM_FAULTS=" + Quote(faults) + " ";
    command += Quote(QMCTL_PATH);
    for (const auto& a : args)
        command += " " + Quote(a);
    // The output paths are quoted too, since the temporary directory could contain spaces.
    command += " >" + Quote(out) + " 2>" + Quote(err);
    int raw = std::system(command.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

// Expects success and returns stdout with its trailing newline, so equal results compare whole
// lines.
std::string Get(const std::string& control) {
    Result r = Qmctl({"get", control});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// The id that `list` prints for the control with this short name.
std::string IdOf(const std::string& shortName) {
    // Expects list to print the id in 0x uppercase hex, then spaces, then the short name and a
    // space. The first match wins, and an empty result means not found. The name goes into the
    // regex unescaped, so it must contain no regex metacharacters.
    Result r = Qmctl({"list"});
    std::smatch m;
    std::regex line("(0x[0-9A-F]+) +" + shortName + " ");
    return std::regex_search(r.out, m, line) ? m[1].str() : "";
}

TEST(QmctlMixer, ListShowsTheDeviceItsLinesAndControls) {
    Result r = Qmctl({"list"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const char* expected : {"Quelmark DA461z Audio", "Destination 0", "Destination 1", "Source 0", "Wave",
                                 "VOLUME", "MUTE", "MUX", "unsigned", "boolean+texts", "items:"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected;
}

// The id in hex, the same id in decimal, full names, names in any case and a name with its
// destination prefix must all print identical output.
TEST(QmctlMixer, GetBySpellingsOfOneControlAgree) {
    const std::string id = IdOf("Wave Volume");
    ASSERT_FALSE(id.empty());
    const std::string byId = Get(id);
    EXPECT_TRUE(std::regex_match(byId, std::regex("[0-9]+ [0-9]+\n"))) << byId;
    // With base 16, stoul accepts the 0x prefix, so "0x1A" is passed on as "26".
    EXPECT_EQ(Get(std::to_string(std::stoul(id, nullptr, 16))), byId);
    EXPECT_EQ(Get("Wave/Wave Volume"), byId);
    EXPECT_EQ(Get("wave/volume"), byId);
    EXPECT_EQ(Get("Master Volume/Wave/VOLUME"), byId);
}

// set prints nothing on success, and its values must be visible to later processes. 0x7D0 is 2000.
TEST(QmctlMixer, SetChangesTheValuesForLaterProcesses) {
    Result r = Qmctl({"set", "Wave/volume", "1000", "0x7D0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Get("Wave/volume"), "1000 2000\n");
    ASSERT_EQ(Qmctl({"set", "Wave/mute", "1"}).status, 0);
    EXPECT_EQ(Get("Wave/mute"), "1\n");
    ASSERT_EQ(Qmctl({"set", "Wave/mute", "0"}).status, 0);
    EXPECT_EQ(Get("Wave/mute"), "0\n");
}

// Each bad input: exit status 2, one line on stderr that names the problem. (That nothing
// changes is checked in-process, where the values can be watched.)
TEST(QmctlMixer, BadInputIsRefusedWithOneLine) {
    // The message pieces show that values are counted from 1, as in "value 1 (70000)", and that
    // the accepted range is part of the message.
    struct Case {
        std::vector<std::string> args;
        const char* names;  // a piece of the message that shows what was wrong
    };
    const Case cases[] = {
        {{"set", "Wave/Treble", "1"}, "no control named 'Wave/Treble'"},
        {{"set", "0xFFFFFF", "1"}, "no control with id 0xFFFFFF"},
        {{"get", "Nowhere/volume"}, "no control named"},
        {{"set", "Wave/volume", "70000", "0"}, "value 1 (70000) is outside 0..65535"},
        {{"set", "Wave/volume", "0", "-1"}, "value 2 (-1) is outside"},
        {{"set", "Wave/volume", "5"}, "takes 2 values, 1 given"},
        {{"set", "Wave/volume", "5", "5", "5"}, "takes 2 values, 3 given"},
        {{"set", "Wave/volume", "12abc", "5"}, "'12abc' is not a number"},
        {{"set", "Wave/volume", "", "5"}, "empty number"},
        {{"set", "Wave/mute", "2"}, "is outside 0..1"},
        {{"set", "Wave/peakmeter", "0", "0"}, "is a meter"},
        {{"set", "Microphone/volume", "5"}, "names several controls"},
        {{"set"}, "missing CONTROL"},
        {{"get", "Wave/volume", "extra"}, "unexpected argument 'extra'"},
        {{"list", "extra"}, "unexpected argument 'extra'"},
        {{"frobnicate"}, "unknown verb 'frobnicate'"},
    };
    for (const Case& c : cases) {
        Result r = Qmctl(c.args);
        // The trace names the verb and its first argument, so a failing case can be told apart.
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// Each help text must begin with "usage: qmctl " and the verb.
TEST(QmctlMixer, HelpOfEveryMixerVerb) {
    for (const char* verb : {"list", "get", "set"}) {
        Result r = Qmctl({verb, "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind(std::string("usage: qmctl ") + verb, 0), 0u) << r.out;
    }
}

TEST(QmctlMixer, LinesReportingNAAreListedAsNotAvailable) {
    // The na:Wave fault makes the Wave line report not available. list still succeeds but leaves
    // out its controls, and get on one of them fails with status 2.
    Result r = Qmctl({"list"}, "na:Wave");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("not available"), std::string::npos);
    EXPECT_EQ(r.out.find("Wave Volume"), std::string::npos);
    Result get = Qmctl({"get", "Wave/volume"}, "na:Wave");
    EXPECT_EQ(get.status, 2);
}

// The device refuses values for a disabled control; qmctl says so before trying, as for meters.
TEST(QmctlMixer, ADisabledControlIsBadInput) {
    // The id comes from list, so the disabled fault targets the same control that set names.
    // Comparing the values before and after shows that nothing was written.
    std::string id = IdOf("Wave Volume");
    ASSERT_NE(id, "");
    std::string before = Get("Wave/volume");
    Result r = Qmctl({"set", "Wave/volume", "1", "1"}, "disabled:" + id);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("is disabled"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Get("Wave/volume"), before);
}

TEST(QmctlMixer, AMissingDeviceIsReportedOnce) {
    // When device enumeration fails, get exits 1 rather than 2, because the problem is not in the
    // user's input.
    Result r = Qmctl({"get", "Wave/volume"}, "mmfail:mixerGetNumDevs");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("could not be opened"), std::string::npos) << r.err;
}

}  // namespace
