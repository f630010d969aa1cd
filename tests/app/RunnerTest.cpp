#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/app/ProcessRunner.h"

namespace fs = std::filesystem;
using test::RunProcess;

namespace {

struct RunnerTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("fps_runner_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    test::ProcessResult Fps(std::vector<std::string> args) { return RunProcess(FPS_BINARY, args); }
    std::vector<std::string> Headless(std::vector<std::string> extra) {
        std::vector<std::string> a = {"--headless", "--prefs", (dir / "prefs.sqlite").string()};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
};

} // namespace

TEST_F(RunnerTest, ScriptErrorsNameTheLineAndStopTheRun) {
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"0.5 jump\n", ":1: unknown action \"jump\""},
        {"# comment\n\nabc call DemoController.Delayed\n", ":3: expected a time in seconds"},
        {"0 call Nope.Delayed\n", ":1: unknown component type \"Nope\""},
        {"0 call DemoController.Fly\n", ":1: DemoController has no method \"Fly\""},
        {"0 call DemoController.Delayed now\n", ":1: DemoController.Delayed takes no argument"},
        {"0 print DemoController.nothing\n", ":1: DemoController has no field \"nothing\""},
        {"0 key space sideways\n", ":1: expected: key NAME down|up"},
        {"0 pointer 10 down\n", ":1: expected: pointer X Y down|up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string script = Write("script.txt", c.script);
        auto r = Fps(Headless({"--script", script, "--frames", "5"}));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(script + c.expected), std::string::npos) << r.err;
    }
}

TEST_F(RunnerTest, CallAndPrintDriveTheDemoScene) {
    std::string script = Write("script.txt",
                               "0.1 call DemoController.OnButtonPressed\n"
                               "0.2 tap Canvas/Button\n"
                               "0.5 print DemoController.presses\n"
                               "2.5 print DemoController.delayedDone\n"
                               "3.2 print DemoController.ticks\n");
    auto r = Fps(Headless({"--scene", "Demo", "--script", script, "--seconds", "4"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "DemoController.presses = 2\nDemoController.delayedDone = true\nDemoController.ticks = 3\n");
}

TEST_F(RunnerTest, SameSeedAndScriptGiveTheSameTraceByteForByte) {
    std::string script = Write("script.txt", "0.2 call DemoController.OnButtonPressed\n1.0 quit\n");
    auto first = Fps(Headless({"--scene", "Demo", "--script", script, "--seed", "7", "--trace", (dir / "a.jsonl").string()}));
    fs::remove(dir / "prefs.sqlite");
    auto second = Fps(Headless({"--scene", "Demo", "--script", script, "--seed", "7", "--trace", (dir / "b.jsonl").string()}));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    std::string a = Read(dir / "a.jsonl");
    EXPECT_NE(a.find("\"event\":\"scene_load\""), std::string::npos);
    EXPECT_NE(a.find("\"event\":\"sound\""), std::string::npos);
    EXPECT_NE(a.find("\"event\":\"quit\""), std::string::npos);
    EXPECT_EQ(a, Read(dir / "b.jsonl"));
}

TEST_F(RunnerTest, BadContentExitsNonZeroWithTheMessage) {
    fs::create_directories(dir / "content" / "scenes");
    Write("content/settings.json", R"({"firstScene": "Broken"})");
    Write("content/scenes/Broken.json", R"({"objects":[{"name":"A","components":[{"type":"DemoController","ticks":"x"}]}]})");
    auto r = Fps(Headless({"--content", (dir / "content").string(), "--scene", "Broken", "--frames", "3"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Broken.json: /objects/0/components/0/ticks: expected an integer"), std::string::npos) << r.err;

    auto v = Fps({"validate", "--content", (dir / "content").string()});
    EXPECT_EQ(v.exitCode, 1);
    EXPECT_NE(v.err.find("Broken.json: /objects/0/components/0/ticks"), std::string::npos) << v.err;
}

TEST_F(RunnerTest, ShippedContentValidates) {
    auto v = Fps({"validate"});
    EXPECT_EQ(v.exitCode, 0) << v.err;
    EXPECT_NE(v.out.find("content ok"), std::string::npos);
}

TEST_F(RunnerTest, PrefsCommandsReadWhatTheGameWrote) {
    std::string prefs = (dir / "prefs.sqlite").string();
    ASSERT_EQ(Fps({"prefs", "set", "TotalCoins", "int", "250", "--prefs", prefs}).exitCode, 0);
    ASSERT_EQ(Fps({"prefs", "set", "Sensitivity", "float", "1.5", "--prefs", prefs}).exitCode, 0);
    auto list = Fps({"prefs", "list", "--prefs", prefs});
    EXPECT_EQ(list.out, "Sensitivity\tfloat\t1.5\nTotalCoins\tint\t250\n");
    auto get = Fps({"prefs", "get", "Missing", "--prefs", prefs});
    EXPECT_EQ(get.exitCode, 1);
    EXPECT_TRUE(get.out.empty());
}

TEST_F(RunnerTest, PointerClickReachesTheButtonAndMissesElsewhere) {
    // The button sits at the centre, 60 px below it (canvas at 1280x720 = screen).
    std::string script = Write("script.txt",
                               "0.1 pointer 640 300 down\n0.2 pointer 640 300 up\n"
                               "0.3 pointer 100 100 down\n0.4 pointer 100 100 up\n"
                               "0.5 print DemoController.presses\n"
                               "0.6 tap Canvas/Nothing\n");
    auto r = Fps(Headless({"--scene", "Demo", "--script", script, "--seconds", "1"}));
    EXPECT_EQ(r.out, "DemoController.presses = 1\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(":6: no active button matches \"Canvas/Nothing\""), std::string::npos) << r.err;
}

TEST_F(RunnerTest, BadOptionsAreRefused) {
    EXPECT_EQ(Fps({"--headless", "--frames", "ten"}).exitCode, 2);
    EXPECT_EQ(Fps({"--headless", "--frames", "3", "--seconds", "1"}).exitCode, 2);
    EXPECT_EQ(Fps({"--bogus"}).exitCode, 2);
}
