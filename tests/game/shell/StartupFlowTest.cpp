// The start-up flow end to end: the real game binary, headless, on the shipped
// content, with its own preference store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/ProcessRunner.h"
#include "tests/game/shell/ShellTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The runs of one test share a single preference file, so what one process stores is what the next
// one starts from. Scripts and traces are named per run and do not overwrite each other as long as
// the names differ.
struct StartupFlowTest : ::testing::Test {
    fs::path dir;
    std::string prefs;

    void SetUp() override {
        dir = shelltest::TempDir("flow");
        prefs = (dir / "prefs.sqlite").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the game from its first scene; returns the result, the trace in `trace`.
    test::ProcessResult Play(const std::string& name, const std::string& script, double seconds,
                             std::vector<nlohmann::json>& trace) {
        fs::path scriptFile = dir / (name + ".txt");
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before the game process starts.
        std::ofstream(scriptFile) << script;
        fs::path traceFile = dir / (name + ".jsonl");
        auto r = test::RunProcess(FPS_BINARY, {"--headless", "--prefs", prefs, "--trace", traceFile.string(), "--script",
                                               scriptFile.string(), "--seconds", std::to_string(seconds)});
        // Callers pass the same vector for several runs; events left from an earlier run would
        // distort the counts.
        trace.clear();
        // If the game wrote no trace, the loop reads nothing and the result is empty. Callers
        // therefore check the exit code before they look at events.
        std::ifstream in(traceFile);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) trace.push_back(nlohmann::json::parse(line));
        return r;
    }
    static std::vector<nlohmann::json> Of(const std::vector<nlohmann::json>& trace, const std::string& kind) {
        std::vector<nlohmann::json> out;
        for (const auto& e : trace)
            if (e["event"] == kind) out.push_back(e);
        return out;
    }
    // Returns the frame of the menu load, or -1 if there was none. A repeated load is reported as
    // a failure but does not stop the test, and the last frame is returned.
    static int MenuLoadFrame(const std::vector<nlohmann::json>& trace) {
        int frame = -1, count = 0;
        for (const auto& e : Of(trace, "scene_load"))
            if (e["scene"] == "MainMenuUI") {
                frame = e["frame"].get<int>();
                ++count;
            }
        EXPECT_LE(count, 1) << "the main menu loaded more than once";
        return frame;
    }
    static size_t ServicesCreated(const std::vector<nlohmann::json>& trace) {
        size_t n = 0;
        for (const auto& e : Of(trace, "instantiate")) n += e["template"] == "pluginMangers";
        return n;
    }
};

} // namespace

TEST_F(StartupFlowTest, ConsentOnceThenStraightToTheMenu) {
    std::vector<nlohmann::json> trace;

    // First start ever: the consent panel (its text is the first label shown) stays up.
    auto first = Play("first", "0.5 print Text.text\n", 3.0, trace);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("privacy policy"), std::string::npos) << first.out;
    ASSERT_FALSE(Of(trace, "scene_load").empty());
    EXPECT_EQ(Of(trace, "scene_load")[0]["scene"], "Start");
    EXPECT_EQ(MenuLoadFrame(trace), -1);
    EXPECT_EQ(ServicesCreated(trace), 0u);
    auto log = Of(trace, "log_output");
    auto sleep = Of(trace, "sleep_timeout");
    // Checks for a single event and also guards the indexing on the next line.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["enabled"], false);
    ASSERT_EQ(sleep.size(), 1u);
    EXPECT_EQ(sleep[0]["value"], -1);
    // A separate process reads the value after the game has exited, so this proves it reached the
    // file and not just the game's memory.
    EXPECT_EQ(test::RunProcess(FPS_BINARY, {"prefs", "get", "PrivacyPolicy", "--prefs", prefs}).out, "consentRequired\n");

    // Next start: the panel is back; accepting loads the main menu once, after the press.
    auto accept = Play("accept", "1 call StarterScriptConsent.AcceptBtnClicked\n1.1 call StarterScriptConsent.AcceptBtnClicked\n",
                       4.0, trace);
    ASSERT_EQ(accept.exitCode, 0) << accept.err;
    auto calls = Of(trace, "call");
    // Both presses have to appear in the trace; otherwise the single menu load and single service
    // creation below could just mean that the second press never arrived.
    ASSERT_EQ(calls.size(), 2u);
    int menuAt = MenuLoadFrame(trace);
    EXPECT_GT(menuAt, calls[0]["frame"].get<int>());
    EXPECT_EQ(ServicesCreated(trace), 1u);

    // Consent is remembered: the loading screen comes up at once and the menu follows.
    auto again = Play("again", "0.2 print Text.text\n", 3.0, trace);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // Printed at 0.2 s, before the half-second wait is over, so the loading label is still on
    // screen. The exact match also rules out any further output.
    EXPECT_EQ(again.out, "Text.text = Loading...\n");
    EXPECT_TRUE(Of(trace, "call").empty());
    // Rules out -1, the result for a menu that never loaded.
    EXPECT_GT(MenuLoadFrame(trace), 0);
    EXPECT_EQ(ServicesCreated(trace), 1u);

    auto list = test::RunProcess(FPS_BINARY, {"prefs", "list", "--prefs", prefs});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_NE(list.out.find("PrivacyPolicy\tstring\tConsented\n"), std::string::npos) << list.out;
    // No script here sets this key, so the game itself stored it during one of the runs.
    EXPECT_NE(list.out.find("GraphicQualityLevel\tint\t0\n"), std::string::npos) << list.out;
}
