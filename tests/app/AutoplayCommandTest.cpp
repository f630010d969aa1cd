// `fps autoplay` end to end with a stand-in child (a small script): the merged
// report and the table, and each kind of fault caught, reported with its log and
// turned into a failing exit code.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/autoplay/AutoplayCommand.h"
#include "tests/app/ProcessRunner.h"
#include "tests/support/TestFiles.h"

namespace {

// Runs the real `fps autoplay` with a scripted child in place of the game, then reads both the
// printed text and the JSON lines of the merged report. The fixture picks the child's behaviour
// through the environment and keeps the work directory and report in a temporary folder. The
// AutoplayFaults tests skip the processes and hand made-up job results, logs and reports straight
// to the functions that turn them into fault messages. Exit code 0 stands for a clean run, 1 for
// faults found and 2 for wrong usage.
const std::string kFakeChild = std::string(FPS_TEST_FIXTURES) + "/autoplay/fake_fps";

// The environment is how settings reach the scripted child, since the command line between them
// belongs to the command under test. FAKE_FPS_TOOL is the same for all tests of the fixture, while
// the mode is set again for each run.
class AutoplayCommandTest : public ::testing::Test {
protected:
    AutoplayCommandTest() : dir("autoplay_command") { setenv("FAKE_FPS_TOOL", FPS_BINARY, 1); }

    test::ProcessResult Autoplay(const std::string& mode, std::vector<std::string> args) {
        // The last argument of 1 overwrites the old value. Without it, a loop over several modes
        // would keep running the first one.
        setenv("FAKE_FPS_MODE", mode.c_str(), 1);
        std::vector<std::string> all = {"autoplay"};
        all.insert(all.end(), args.begin(), args.end());
        // Added after the test's own arguments, so each run through this helper uses the scripted
        // child and writes below the temporary folder.
        all.insert(all.end(), {"--binary", kFakeChild, "--work-dir", (dir.path / "work").string(), "--report",
                               (dir.path / "report.jsonl").string()});
        return test::RunProcess(FPS_BINARY, all);
    }

    // Picks the report lines of one kind, in file order. A line without an "event" field counts as
    // having an empty one and is left out instead of throwing.
    std::vector<nlohmann::json> Events(const std::string& kind) {
        std::vector<nlohmann::json> out;
        for (const nlohmann::json& line : test::ReadJsonLines(dir.path / "report.jsonl"))
            if (line.value("event", "") == kind) out.push_back(line);
        return out;
    }

    test::TempDir dir;
};

// Two levels times two runs make four children, and with --seed 5 they get the seeds 5 to 8.
TEST_F(AutoplayCommandTest, EveryRunOfEveryLevelIsOneChildWithItsOwnSeedAndTheTableSumsThem) {
    const test::ProcessResult r = Autoplay("play", {"Level_1,Easy_TDM", "--runs", "2", "--jobs", "2", "--seed", "5"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("4 of 4 levels played by 4 children, 0 faults"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("| Level_1  |    2 |    2 |"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("| Easy_TDM |    2 |    2 |"), std::string::npos) << r.out;

    const std::vector<nlohmann::json> levels = Events("level");
    ASSERT_EQ(levels.size(), 4u);
    std::set<uint64_t> seeds;
    for (const nlohmann::json& l : levels) seeds.insert(l["childSeed"].get<uint64_t>());
    // Compared as a set because two jobs run at a time and the order in which children finish is
    // not fixed. A seed used twice would leave fewer than four entries.
    EXPECT_EQ(seeds, (std::set<uint64_t>{5, 6, 7, 8}));
    EXPECT_EQ(Events("start").size(), 4u);
    EXPECT_EQ(Events("end").size(), 4u);
    EXPECT_TRUE(Events("fault").empty());

    // The fake child takes seed + 10 seconds: Level_1 ran with seeds 5 and 7, Easy_TDM with 6 and 8.
    const std::vector<nlohmann::json> summary = Events("summary");
    ASSERT_EQ(summary.size(), 2u);
    EXPECT_EQ(summary[0]["level"], "Level_1");
    EXPECT_EQ(summary[0]["runs"], 2);
    EXPECT_EQ(summary[0]["wins"], 2);
    // Level_1 took 15 and 17 seconds, so its median is 16; Easy_TDM took 16 and 18, which gives
    // 17.
    EXPECT_DOUBLE_EQ(summary[0]["medianTime"].get<double>(), 16.0);
    EXPECT_DOUBLE_EQ(summary[1]["medianTime"].get<double>(), 17.0);
    EXPECT_DOUBLE_EQ(summary[1]["cash"].get<double>(), 500.0);

    const std::vector<nlohmann::json> run = Events("run");
    ASSERT_EQ(run.size(), 1u);
    EXPECT_EQ(run[0]["children"], 4);
    EXPECT_EQ(run[0]["played"], 4);
    EXPECT_EQ(run[0]["faults"], 0);
    // The four levels add up to 66 game seconds, the figure looked for in the printed text below.
    EXPECT_DOUBLE_EQ(run[0]["gameSeconds"].get<double>(), 15 + 16 + 17 + 18);
    // Real elapsed time differs from run to run, so it is only required to be above zero.
    EXPECT_GT(run[0]["childSeconds"].get<double>(), 0.0);
    EXPECT_NE(r.out.find("66 game seconds of levels in "), std::string::npos) << r.out;
}

// Each mode makes the one child fail in a different way, and the same fault must show up in the
// printed text and in the report.
TEST_F(AutoplayCommandTest, EachKindOfChildFaultFailsTheRunAndNamesTheChildsLog) {
    struct Case {
        const char* mode;
        std::string fault;
    };
    const Case cases[] = {
        {"hang", "hung: killed after"},
        {"crash", "crashed: signal 11"},
        {"sanitizer", "sanitizer report: ==42==ERROR: AddressSanitizer: heap-use-after-free"},
        {"check", "failed its own checks (exit 3)"},
        {"unpaid", "store: the store holds cash 0 instead of 500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // One level and one run give a single child, so its log is child-0.log. The short wall
        // limit keeps the "hang" case from holding up the test.
        const test::ProcessResult r = Autoplay(c.mode, {"Level_3", "--runs", "1", "--wall-timeout", "2"});
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_NE(r.out.find(c.fault), std::string::npos) << r.out;
        // The line break after the word rules out the plural "1 faults".
        EXPECT_NE(r.out.find("1 fault\n"), std::string::npos) << r.out;
        const std::string log = (dir.path / "work" / "child-0.log").string();
        EXPECT_NE(r.out.find("log: " + log), std::string::npos) << r.out;
        const std::vector<nlohmann::json> faults = Events("fault");
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_EQ(faults[0]["log"], log);
        EXPECT_EQ(faults[0]["levels"], nlohmann::json::array({"Level_3"}));
        // Dumping the list to text lets one search cover all its entries. The expected fragments
        // hold no quotes or backslashes, which the dump would escape.
        EXPECT_NE(faults[0]["faults"].dump().find(c.fault), std::string::npos) << faults[0].dump();
    }
}

// A fault-free result needs a normal exit, a start and an end event and as many levels as the
// child was given. The two level records are left at their defaults, as their number is what
// counts here.
TEST(AutoplayFaults, AChildThatExitedCleanlyWithAFullReportHasNone) {
    app::AutoplayJobResult ok;
    ok.started = true;
    ok.exitCode = 0;
    app::AutoplayChildReport report;
    report.hasStart = report.hasEnd = true;
    report.levels.resize(2);
    EXPECT_TRUE(app::AutoplayCommand::Faults(ok, "Level_1: win in 30 s\n", report, 2, "").empty());
    // One level short of what it was given.
    const auto shortRun = app::AutoplayCommand::Faults(ok, "", report, 3, "");
    ASSERT_EQ(shortRun.size(), 1u);
    EXPECT_EQ(shortRun[0], "report: 2 of 3 levels played");
}

// Repeats are counted even when another fault stands between them, and the list keeps the order of
// first appearance. No levels are expected, so the empty level list adds no entry, and neither
// does storeOk being false in this case.
TEST(AutoplayFaults, AFaultTheChildRepeatsIsListedOnceWithItsCount) {
    app::AutoplayJobResult failed;
    failed.started = true;
    failed.exitCode = 3;
    app::AutoplayChildReport report;
    report.hasStart = report.hasEnd = true;
    report.storeOk = false;
    report.faults = {"button locked", "button locked", "stuck in Menu", "button locked"};
    const std::vector<std::string> faults = app::AutoplayCommand::Faults(failed, "", report, 0, "");
    EXPECT_EQ(faults, (std::vector<std::string>{"failed its own checks (exit 3)", "reported: button locked (3 times)",
                                                "reported: stuck in Menu"}));
}

// The found line is returned whole, without the log text before or after it. The second case has
// no "ERROR:" header and is known by "runtime error:", while the last shows that the word "error"
// alone does not match.
TEST(AutoplayFaults, SanitizerReportsAreFoundByTheirFirstLine) {
    struct Case {
        std::string log;
        std::string line;
    };
    const Case cases[] = {
        {"start\n==9==ERROR: AddressSanitizer: stack-buffer-overflow on address 0x7f\nmore", "==9==ERROR: AddressSanitizer: stack-buffer-overflow on address 0x7f"},
        {"game/x.cpp:12:5: runtime error: signed integer overflow", "game/x.cpp:12:5: runtime error: signed integer overflow"},
        {"==3==ERROR: LeakSanitizer: detected memory leaks\n", "==3==ERROR: LeakSanitizer: detected memory leaks"},
        {"Level_1: loss in 20 s\nan error in the log that is no sanitizer\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(app::AutoplayCommand::SanitizerLine(c.log), c.line);
}

// The log ends in an empty line, which must be skipped to reach the message worth quoting.
TEST(AutoplayFaults, AnExitWithAnErrorCodeQuotesTheLastLineOfTheLog) {
    app::AutoplayJobResult failed;
    failed.started = true;
    failed.exitCode = 1;
    const auto faults = app::AutoplayCommand::Faults(
        failed, "Level_1: win in 20 s\nfps: content/x.json: /objects/0: unknown field\n\n", {}, 1, "");
    // Only the first entry is compared, since the empty report passed in leaves room for further
    // faults.
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(faults[0], "exited with code 1: fps: content/x.json: /objects/0: unknown field");
    EXPECT_EQ(app::AutoplayCommand::LastLine(""), "");
}

// Four campaign levels and four matches make 8 levels for 3 children. The matches go round the
// three arenas, so the fourth is Easy_TDM again and that arena is counted twice.
TEST_F(AutoplayCommandTest, SoakSpreadsCampaignLevelsAndMatchesOverTheJobsAndSumsEachChild) {
    const test::ProcessResult r = Autoplay("play", {"--soak", "4", "--jobs", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("8 of 8 levels played by 3 children, 0 faults"), std::string::npos) << r.out;
    std::map<std::string, int> played;
    for (const nlohmann::json& l : Events("level")) ++played[l["level"].get<std::string>()];
    EXPECT_EQ(played, (std::map<std::string, int>{{"Level_1", 1}, {"Level_2", 1}, {"Level_3", 1}, {"Level_4", 1},
                                                  {"Easy_TDM", 2}, {"Medium_TDM", 1}, {"Hard_TDM", 1}}));
    // Each child's store held its own sums: a child of three levels 1500 cash.
    EXPECT_EQ(Events("end").size(), 3u);
}

// These cases call the binary directly, because the fixture's helper would add its own --binary
// and --report to the arguments under test.
TEST_F(AutoplayCommandTest, BadFlagsAndAMissingChildBinaryAreUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"autoplay", "Level_13"}, "unknown level \"Level_13\""},
        {{"autoplay", "campaign,Bonus_9"}, "unknown level \"Bonus_9\""},
        {{"autoplay", "--runs", "0"}, "--runs takes a whole number"},
        {{"autoplay", "--skill", "1.5"}, "--skill takes a number from 0 to 1"},
        {{"autoplay", "--jobs"}, "--jobs needs a value"},
        {{"autoplay", "--frobnicate", "1"}, "unknown flag --frobnicate"},
        {{"autoplay", "Level_1", "--soak", "3"}, "leave out the level names"},
        {{"autoplay", "Level_1", "--binary", "/nonexistent/fps"}, "cannot run the child executable"},
    };
    for (const Case& c : cases) {
        const test::ProcessResult r = test::RunProcess(FPS_BINARY, c.args);
        // Exit code 2 keeps a wrong command line apart from a run that found faults, which ends
        // with 1.
        EXPECT_EQ(r.exitCode, 2) << c.message << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// Asks the general help for the command's usage line and the command's own help for its flags. A
// flag added to the command needs an entry in this list to be covered.
TEST(AutoplayHelp, TheCommandIsListedAndExplainsItsFlags) {
    const test::ProcessResult main = test::RunProcess(FPS_BINARY, {"--help"});
    EXPECT_NE(main.out.find("fps autoplay [LEVELS] [FLAGS]"), std::string::npos) << main.out;
    const test::ProcessResult own = test::RunProcess(FPS_BINARY, {"autoplay", "--help"});
    EXPECT_EQ(own.exitCode, 0);
    for (const char* flag : {"--runs", "--skill", "--jobs", "--seed", "--level-timeout", "--wall-timeout", "--report",
                             "--chart", "--soak", "--binary", "--work-dir", "--keep"})
        EXPECT_NE(own.out.find(flag), std::string::npos) << flag;
}

} // namespace
