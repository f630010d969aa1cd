// The objective levels played through the real binary, headless, the way a tester
// drives them with a script: the bomb of level 4 defused by holding the HUD's button
// while touching it, and the same bomb left to run out; the hostages of level 7
// rescued by contact once the guards are down; the commanders of level 8 killed
// while their men live, after its intro cut-scene watched in full on a fresh store;
// and the cut-scene skipped after 5 s on the second run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/ScriptedRun.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XvfbServer.h"

using nlohmann::json;

namespace {

// Soldiers' bodies go 3 s after death; each kill waits for that.
constexpr double kKillGap = 3.3;
// The defuse button's centre on the 1280x720 screen (bottom-left origin).
constexpr const char* kDefuseButton = "965 440";

struct PlayedLevel : test::ScriptedRun {
    const json* First(const std::string& event) const {
        for (const json& e : trace)
            if (e.value("event", "") == event) return &e;
        return nullptr;
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (const json& e : trace) n += e.value("event", "") == event;
        return n;
    }
    double TimeOf(const std::string& event) const {
        const json* e = First(event);
        return e ? e->value("time", -1.0) : -1.0;
    }
    std::string Pref(const std::string& key) const {
        auto it = prefs.find(key);
        return it == prefs.end() ? std::string("<none>") : it->second;
    }
    std::string Printed(const std::string& field) const {
        std::string last;
        for (const std::string& line : printed)
            if (line.rfind(field + " = ", 0) == 0) last = line.substr(field.size() + 3);
        return last;
    }
};

struct ObjectivesEndToEndTest : ::testing::Test {
    test::TempDir dir{"fps_objectives_e2e"};
    std::string prefs = (dir.path / "prefs.sqlite").string();

    // The campaign unlocked up to `levelIndex` (from 0), so selecting it plays that level.
    void Unlock(int levelIndex) {
        const test::ProcessResult r = test::SetPref(prefs, "Mission_1", "int", std::to_string(levelIndex));
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    PlayedLevel Play(const std::string& script) { return {test::RunScript(dir.path, script, test::ScriptOptions().Prefs(prefs))}; }

    // Consent, the campaign selected and `scene` loaded at 2.1 s.
    static std::string Opening(const std::string& scene) {
        return "0.5 call StarterScriptConsent.AcceptBtnClicked\n"
               "2.0 call MissionManager.SetSelectedMission Mission_1\n"
               "2.1 load " + scene + "\n";
    }

    static std::string Kills(double from, int count) {
        std::ostringstream s;
        for (int i = 0; i < count; ++i) s << from + i * kKillGap << " call SoldierHealth.ApplyDamage 1000\n";
        return s.str();
    }
};

TEST_F(ObjectivesEndToEndTest, TheBombIsDefusedByHoldingTheButtonWhileTouchingIt) {
    Unlock(3);
    std::ostringstream s;
    s << Opening("Level_4") << "7.5 tap TapToPlay\n"
      << "7.6 call InGameController.ActivateArmor\n"
      << Kills(8.0, 11)                      // every guard of the three waves
      << "41.6 print InGameController.isMissionComplete\n"
      << "42 axis Vertical 1\n"               // straight north, through the warehouse door, into the bomb
      << "58 print InGameController.selectedBombController\n"
      << "58 pointer " << kDefuseButton << " down\n"
      << "60 print BombController.tempStay\n"
      << "62 pointer " << kDefuseButton << " up\n"
      << "62 print InGameController.isMissionComplete\n"
      << "66 quit\n";
    const PlayedLevel run = Play(s.str());
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.Printed("InGameController.isMissionComplete"), "true");
    EXPECT_EQ(run.Printed("InGameController.selectedBombController"), "Mission_4/Bomb");
    EXPECT_NE(run.Printed("BombController.tempStay"), "0");
    // Killing every guard did not win the bomb level; the defuse did, once.
    EXPECT_GT(run.TimeOf("mission_complete"), run.TimeOf("bomb_defused") - 0.001);
    EXPECT_GT(run.TimeOf("bomb_defused"), 55.0);
    EXPECT_EQ(run.Count("mission_complete"), 1);
    EXPECT_EQ(run.Count("mission_failed"), 0);
    EXPECT_EQ(run.Count("bomb_detonated"), 0);
    EXPECT_EQ(run.Pref("Mission_1"), "4") << "the next level is unlocked";
}

TEST_F(ObjectivesEndToEndTest, TheBombLeftToRunOutDetonatesItsChargesAndFailsTheMission) {
    Unlock(3);
    const PlayedLevel run = Play(Opening("Level_4") + "50 print BombController.tempTimeText\n"
                                              "50 print InGameController.TimeObject\n"
                                              "97 print BaseUI.rewardPaid\n"
                                              "97 quit\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.Printed("BombController.tempTimeText"), "00:42");
    // The bomb counts 90 s of game time from the level's construction at 2.1 s.
    const double detonated = run.TimeOf("bomb_detonated");
    EXPECT_NEAR(detonated, run.TimeOf("mission_start") + 90.0, 0.05);
    EXPECT_NEAR(run.TimeOf("mission_failed"), detonated, 1e-6);
    EXPECT_EQ(run.Count("mission_complete"), 0);
    int blasts = 0;
    for (const json& e : run.trace)
        blasts += e.value("event", "") == "sound" && e.dump().find("explosion") != std::string::npos &&
                  e.value("time", 0.0) >= detonated - 1e-6;
    EXPECT_EQ(blasts, 2) << "both charges went off";
    EXPECT_EQ(run.Printed("BaseUI.rewardPaid"), "true") << "the failed panel opened and paid its fifth";
    EXPECT_EQ(run.Pref("Mission_1"), "3") << "nothing unlocked";
}

TEST_F(ObjectivesEndToEndTest, BothHostagesRescuedByContactOnceTheGuardsAreDownWinTheLevel) {
    // The hostages kneel one behind the other. The player walks north through the gate
    // into the first and keeps pushing: the rescued one ignores the contact until it is
    // gone 10 s later, then the walk goes on into the second.
    Unlock(6);
    std::ostringstream s;
    s << Opening("Level_7") << "6.5 tap TapToPlay\n"
      << "6.6 call InGameController.ActivateArmor\n"
      << Kills(7.0, 18)
      << "63.5 print _LevelManager.totalEnemiesLeft\n"
      << "63.5 axis Vertical 1\n"
      << "80 print InGameController.isMissionComplete\n"
      << "92 print InGameController.isMissionComplete\n"
      << "93 quit\n";
    const PlayedLevel run = Play(s.str());
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.Printed("_LevelManager.totalEnemiesLeft"), "0");
    std::vector<std::string> names;
    std::vector<double> times;
    for (const json& e : run.trace)
        if (e.value("event", "") == "hostage_rescued") {
            names.push_back(e.value("name", ""));
            times.push_back(e.value("time", -1.0));
        }
    ASSERT_EQ(names, (std::vector<std::string>{"Hostage_1", "Hostage_2"}));
    EXPECT_GT(times[1] - times[0], 10.0) << "the second waited for the first to be gone";
    EXPECT_EQ(run.printed.size() >= 2 ? run.printed[1] : "", "InGameController.isMissionComplete = false")
        << "the first rescue alone does not win, nor did killing every guard";
    EXPECT_EQ(run.Printed("InGameController.isMissionComplete"), "true");
    EXPECT_NEAR(run.TimeOf("mission_complete"), times[1], 1e-6);
    EXPECT_EQ(run.Count("mission_failed"), 0);
    EXPECT_EQ(run.Pref("Mission_1"), "7");
}

TEST_F(ObjectivesEndToEndTest, TheCutSceneIsWatchedWholeFirstThenTheCommandersKilledWhileTheirMenLive) {
    Unlock(7);
    const PlayedLevel run = Play(Opening("Level_8") + "30 print CutSceneManager.isGamePlayCalled\n"
                                              "61 tap TapToPlay\n"
                                              "61.5 call HostageController.GetDamage 100\n"
                                              "62 print InGameController.isMissionComplete\n"
                                              "67 call HostageController.GetDamage 100\n"
                                              "67.1 print InGameController.isMissionComplete\n"
                                              "67.1 print _LevelManager.totalEnemiesLeft\n"
                                              "67.1 print Camera.farClipPlane\n"
                                              "68 quit\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.Pref("isCutScenePlayed"), "True");
    EXPECT_EQ(run.Count("cutscene_skip_shown"), 0) << "no skip button on the first cut-scene";
    EXPECT_EQ(run.Printed("CutSceneManager.isGamePlayCalled"), "false");
    EXPECT_NEAR(run.TimeOf("cutscene_end") - run.TimeOf("cutscene_start"), 53.0, 0.05);
    int built = 0;
    for (const json& e : run.trace) built += e.value("event", "") == "instantiate" && e.value("template", "") == "Mission_8";
    EXPECT_EQ(built, 1) << "the level is built once";
    EXPECT_EQ(run.printed.size() >= 2 ? run.printed[1] : "", "InGameController.isMissionComplete = false");
    EXPECT_EQ(run.Printed("InGameController.isMissionComplete"), "true");
    EXPECT_EQ(run.Count("special_target_dead"), 2);
    EXPECT_GT(std::stoi(run.Printed("_LevelManager.totalEnemiesLeft")), 10) << "their men still live";
    EXPECT_EQ(run.Printed("Camera.farClipPlane"), "800") << "the player's view is back to its distance";
}

TEST_F(ObjectivesEndToEndTest, ASecondCutSceneIsSkippedAfter5Seconds) {
    Unlock(7);
    const std::string quick = Opening("Level_8") + "3 quit\n";
    ASSERT_EQ(Play(quick).result.exitCode, 0);  // the first cut-scene started: the store remembers it
    const PlayedLevel run = Play(Opening("Level_8") + "7.5 tap SkipButton\n"
                                              "14 tap TapToPlay\n"
                                              "14.5 print Camera.farClipPlane\n"
                                              "15 quit\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_NEAR(run.TimeOf("cutscene_skip_shown") - run.TimeOf("cutscene_start"), 5.0, 0.05);
    EXPECT_NEAR(run.TimeOf("cutscene_end"), 7.5, 0.05);
    EXPECT_EQ(run.Count("cutscene_end"), 1);
    EXPECT_EQ(run.Printed("Camera.farClipPlane"), "800");
}

TEST_F(ObjectivesEndToEndTest, InAWindowTheSecondCutSceneShowsItsSkipButtonAndIsSkipped) {
    if (!test::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    test::XvfbServer server;
    std::string error;
    ASSERT_TRUE(server.Start("1600x900x24", error)) << error;
    Unlock(7);
    ASSERT_EQ(Play(Opening("Level_8") + "3 quit\n").result.exitCode, 0);
    const auto scriptFile = dir.path / "window.script";
    std::ofstream(scriptFile) << Opening("Level_8") << "7.5 tap SkipButton\n";
    const std::string trace = (dir.path / "window.jsonl").string();
    const std::string shot = (dir.path / "skip.png").string();
    // Fixed steps for the screenshot; leaks are checked in the headless runs (the GL
    // driver keeps allocations until exit).
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string savedAsan = asan ? asan : "";
    setenv("ASAN_OPTIONS", (savedAsan + (savedAsan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    const test::ProcessResult r = test::RunProcess(
        FPS_BINARY, {"--prefs", prefs, "--script", scriptFile.string(), "--trace", trace, "--screenshot", "440", shot,
                     "--frames", "480"});
    if (asan) setenv("ASAN_OPTIONS", savedAsan.c_str(), 1);
    else unsetenv("ASAN_OPTIONS");
    unsetenv("DISPLAY");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(shot));
    int skipShown = 0, ended = 0;
    for (const json& e : test::ReadJsonLines(trace)) {
        skipShown += e.value("event", "") == "cutscene_skip_shown";
        ended += e.value("event", "") == "cutscene_end";
    }
    EXPECT_EQ(skipShown, 1);
    EXPECT_EQ(ended, 1);
}

} // namespace
