/*
 * Plays scripts that load scenes against the campaign fixture content and checks both what is
 * printed and what is traced. Run writes the script, starts FPS_BINARY without a window and has it
 * record a trace; Events then picks the records of one kind from that trace. Events therefore has
 * to follow the Run it asks about.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/ProcessRunner.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

struct ScriptLoadTest : ::testing::Test {
    // A scratch folder per test and process: suites of other build folders may run it at once.
    test::TempDir scratch{"fps_load_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    // Copies the path from scratch, so it must stay declared after it.
    const fs::path dir = scratch.path;

    std::string Write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }
    // The script, prefs and trace have fixed names, so a further Run in the same test reuses them.
    // FPS_TEST_FIXTURES must be a string literal, because it is joined to the folder name at
    // compile time.
    test::ProcessResult Run(const std::string& script, std::vector<std::string> extra = {}) {
        std::vector<std::string> a = {"--headless", "--content", FPS_TEST_FIXTURES "/campaign", "--prefs",
                                      (dir / "prefs.sqlite").string(), "--trace", (dir / "trace.jsonl").string(),
                                      "--script", Write("script.txt", script)};
        a.insert(a.end(), extra.begin(), extra.end());
        return test::RunProcess(FPS_BINARY, a);
    }
    // Keeps the order of the trace. A missing file gives an empty list, but a malformed line makes
    // parse throw, which fails the test.
    std::vector<nlohmann::json> Events(const std::string& kind) {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "trace.jsonl");
        std::string line;
        while (std::getline(in, line))
            if (!line.empty())
                if (auto j = nlohmann::json::parse(line); j.value("event", "") == kind) out.push_back(j);
        return out;
    }
};

} // namespace

TEST_F(ScriptLoadTest, LoadKeepsTheServicesAndTracesTheMission) {
    // The mission is chosen before Level loads and read afterwards, so the prints show that the
    // choice outlives the scene change. The last print does the same after Start loads.
    auto r = Run("0.1 call MissionManager.SetSelectedMission Mission_1\n"
                 "0.2 load Level\n"
                 "0.5 print MissionManager.SelectedLevel\n"
                 "0.6 print InGameController.SelectedMission\n"
                 "0.7 print _LevelManager.totalEnemies\n"
                 "0.8 call InGameController.MissionComplete\n"
                 "0.9 call InGameController.LevelFailed\n"
                 "1.0 print InGameController.isMissionComplete\n"
                 "1.1 load Start\n"
                 "1.3 print InGameController.isTDM\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "MissionManager.SelectedLevel = 0\n"
              "InGameController.SelectedMission = Mission_1\n"
              "_LevelManager.totalEnemies = 7\n"
              "InGameController.isMissionComplete = true\n"
              "InGameController.isTDM = false\n");
    const auto loads = Events("load");
    // Only the two load lines count here; entering the first scene adds no load event. The size is
    // asserted because the next line indexes the list.
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0]["scene"], "Level");
    const auto starts = Events("mission_start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["mission"], "Mission_1");
    EXPECT_EQ(starts[0]["level"], 0);
    EXPECT_EQ(Events("mission_complete").size(), 1u);
    // LevelFailed is called after MissionComplete, and the first outcome has to stand.
    EXPECT_TRUE(Events("mission_failed").empty());
}

TEST_F(ScriptLoadTest, UnknownScenesAndBadLoadLinesStopBeforeTheRun) {
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"0 load Nowhere\n", ":1: unknown scene \"Nowhere\" (the content has \"Level\" and \"Start\")"},
        {"0 load\n", ":1: expected: load SCENE"},
        {"0 load Level Start\n", ":1: expected: load SCENE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The frame limit ends the run early if a bad script is accepted by mistake.
        auto r = Run(c.script, {"--frames", "3"});
        EXPECT_EQ(r.exitCode, 2);
        // Run builds the script path itself, so the match starts at the file name.
        EXPECT_NE(r.err.find(std::string("script.txt") + c.expected), std::string::npos) << r.err;
    }
}
