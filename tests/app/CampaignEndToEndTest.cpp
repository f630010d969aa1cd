// A campaign level played through the real binary, headless, the way a tester drives
// it with a script: consent, select the campaign, load the first level scene, wait for
// the objective to type out, tap to play, kill the soldiers wave by wave (the kit's
// damage call on the first live soldier), then the result panel, the wallet, the
// progression and the way back to the main menu; and the same with the player killed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/ScriptedRun.h"
#include "tests/support/TestFiles.h"

using nlohmann::json;

namespace {

// The first level of the campaign as the catalogue ships it.
constexpr int kLevel1Reward = 500;
constexpr int kLevel1Xp = 100;
constexpr int kLevel1Enemies = 10;
// Soldiers' bodies are removed 3 s after death; the next kill waits for that, so the
// damage call reaches a live soldier.
constexpr double kKillGap = 3.3;

using PlayedRun = test::ScriptedRun;

struct CampaignEndToEndTest : ::testing::Test {
    test::TempDir dir{"fps_campaign_e2e"};

    PlayedRun Play(const std::string& script) { return test::RunScript(dir.path, script); }

    // Consent, the campaign selected and its first level loaded at 2.1 s; the objective
    // panel's button tapped at `tapAt`.
    static std::string Opening(double tapAt) {
        std::ostringstream s;
        s << "0.5 call StarterScriptConsent.AcceptBtnClicked\n"
          << "2.0 call MissionManager.SetSelectedMission Mission_1\n"
          << "2.1 load Level_1\n"
          << tapAt << " tap TapToPlay\n";
        return s.str();
    }

    // `count` kills from `from` on, each followed by the wave and kill counters.
    static std::string Kills(double from, int count) {
        std::ostringstream s;
        for (int i = 0; i < count; ++i) {
            const double t = from + i * kKillGap;
            s << t << " call SoldierHealth.ApplyDamage 1000\n"
              << t + 0.05 << " print _LevelManager.totalEnemeisKilled\n"
              << t + 0.05 << " print _LevelManager.currentWave\n";
        }
        return s.str();
    }

    static const json* FirstEvent(const std::vector<json>& trace, const std::string& event,
                                  const std::string& key = "", const std::string& value = "") {
        for (const json& e : trace)
            if (e.value("event", "") == event && (key.empty() || (e.contains(key) && e[key].dump() == value)))
                return &e;
        return nullptr;
    }

    static double Time(const json* e) { return e ? e->value("time", -1.0) : -1.0; }

    // The last value the trace shows written to a preference before `before` (0 when none).
    static int IntPrefBefore(const std::vector<json>& trace, const std::string& key, double before) {
        int value = 0;
        for (const json& e : trace)
            if (e.value("event", "") == "pref" && e.value("key", "") == key && e.value("time", 0.0) < before)
                value = std::stoi(e.value("value", "0"));
        return value;
    }

    static std::vector<std::string> Values(const PlayedRun& run, const std::string& field) { return run.Values(field); }
};

TEST_F(CampaignEndToEndTest, TappingBeforeTheObjectiveHasTypedOutFindsNoButton) {
    // The objective of level 1 has 62 characters at 0.04 s each after a first 0.04 s;
    // at 60 frames a second each wait lasts three frames, so the button shows 3.15 s
    // after the scene came up (at 2.12 s), at 5.27 s.
    const PlayedRun run = Play(Opening(4.3));
    EXPECT_NE(run.result.exitCode, 0);
    EXPECT_NE(run.result.err.find("no active button matches \"TapToPlay\""), std::string::npos) << run.result.err;
    EXPECT_EQ(FirstEvent(run.trace, "mission_start", "mission", "\"Mission_1\"") != nullptr, true);
}

TEST_F(CampaignEndToEndTest, WinningTheFirstLevelPaysTheRewardUnlocksTheNextAndGoesBackToTheMenu) {
    const double firstKill = 6.0;
    const double lastKill = firstKill + (kLevel1Enemies - 1) * kKillGap;
    std::ostringstream s;
    s << Opening(5.6) << Kills(firstKill, kLevel1Enemies)
      << lastKill + 0.1 << " print InGameController.isMissionComplete\n"
      << lastKill + 1.9 << " print MissionManager.SelectedLevel\n"   // before the 2 s
      << lastKill + 4.75 << " print BaseUI.tempNum\n"                // the cash count-up under way
      << lastKill + 4.95 << " print BaseUI.tempNum\n"
      << lastKill + 5.15 << " print BaseUI.tempNum\n"
      << lastKill + 12 << " print MissionManager.SelectedLevel\n"    // after
      << lastKill + 12 << " print BaseUI.totalKill\n"
      << lastKill + 12 << " print BaseUI.totalReward\n"
      << lastKill + 12 << " print BaseUI.totalXp\n"
      << lastKill + 13 << " tap NextButton\n"
      << lastKill + 15 << " print MissionManager.CurrentMenu\n"
      << lastKill + 16 << " quit\n";
    const PlayedRun run = Play(s.str());
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;

    // Waves: thresholds 3, 3, 3 over waves of 4, 3 and 3: the third kill releases wave 1,
    // the sixth wave 2, the ninth steps past the last; the tenth wins.
    const std::vector<std::string> killed = Values(run, "_LevelManager.totalEnemeisKilled");
    const std::vector<std::string> waves = Values(run, "_LevelManager.currentWave");
    ASSERT_EQ(killed.size(), static_cast<size_t>(kLevel1Enemies));
    const std::vector<std::string> wantWaves = {"0", "0", "1", "1", "1", "2", "2", "2", "3", "3"};
    for (int i = 0; i < kLevel1Enemies; ++i) {
        EXPECT_EQ(killed[i], std::to_string(i + 1));
        EXPECT_EQ(waves[i], wantWaves[i]) << "after kill " << i + 1;
    }
    EXPECT_EQ(Values(run, "InGameController.isMissionComplete"), std::vector<std::string>{"true"});

    // The trace: started, each soldier died once, completed once (and never failed).
    const json* start = FirstEvent(run.trace, "mission_start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ((*start)["mission"], "Mission_1");
    EXPECT_EQ((*start)["level"], 0);
    int deaths = 0, completions = 0;
    for (const json& e : run.trace) {
        deaths += e.value("event", "") == "soldier_death";
        completions += e.value("event", "") == "mission_complete";
    }
    EXPECT_EQ(deaths, kLevel1Enemies);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(FirstEvent(run.trace, "mission_failed"), nullptr);
    EXPECT_EQ(FirstEvent(run.trace, "player_death"), nullptr);
    EXPECT_EQ(FirstEvent(run.trace, "level_error"), nullptr);
    const json* complete = FirstEvent(run.trace, "mission_complete");
    EXPECT_NEAR(Time(complete), lastKill, 0.05);
    EXPECT_NE(FirstEvent(run.trace, "analytics", "name", "\"level_complete\""), nullptr);

    // 2 s of game time later the panel comes, after the catalogue moved on.
    const json* panel = FirstEvent(run.trace, "instantiate", "template", "\"PrefabUI/MissionCompleted\"");
    ASSERT_NE(panel, nullptr);
    EXPECT_NEAR(Time(panel) - Time(complete), 2.0, 0.05);
    EXPECT_EQ(Values(run, "MissionManager.SelectedLevel"), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(Values(run, "BaseUI.totalKill"), std::vector<std::string>{std::to_string(kLevel1Enemies)});
    EXPECT_EQ(Values(run, "BaseUI.totalReward"), std::vector<std::string>{std::to_string(kLevel1Reward)});
    EXPECT_EQ(Values(run, "BaseUI.totalXp"), std::vector<std::string>{std::to_string(kLevel1Xp)});
    // The cash counts up frame by frame (after the waits and the kills' single step).
    const std::vector<std::string> counting = Values(run, "BaseUI.tempNum");
    ASSERT_EQ(counting.size(), 3u);
    float last = 0.0f;
    for (const std::string& v : counting) {
        const float x = std::stof(v);
        EXPECT_GT(x, last);
        EXPECT_LT(x, static_cast<float>(kLevel1Reward));
        last = x;
    }
    EXPECT_NE(FirstEvent(run.trace, "sound", "clip", "\"typing\""), nullptr);

    // The wallet, the experience and the unlocked level in the store.
    const int coinsBefore = IntPrefBefore(run.trace, "TotalCoins", Time(complete));
    const int xpBefore = IntPrefBefore(run.trace, "TotalXP", Time(complete));
    EXPECT_EQ(run.prefs.at("TotalCoins"), std::to_string(coinsBefore + kLevel1Reward));
    EXPECT_EQ(run.prefs.at("TotalXP"), std::to_string(xpBefore + kLevel1Xp));
    EXPECT_EQ(run.prefs.at("Mission_1"), "1");

    // Next level: back to the main menu, which opens on mission selection.
    const json* next = FirstEvent(run.trace, "tap", "path", "\"NextButton\"");
    ASSERT_NE(next, nullptr);
    bool menuAfter = false;
    for (const json& e : run.trace)
        menuAfter |= e.value("event", "") == "scene_load" && e.value("scene", "") == "MainMenuUI" && Time(&e) > Time(next);
    EXPECT_TRUE(menuAfter);
    EXPECT_EQ(Values(run, "MissionManager.CurrentMenu"), std::vector<std::string>{"MissionSelection"});
}

TEST_F(CampaignEndToEndTest, ThePlayerKilledFailsTheLevelPaysAFifthAndUnlocksNothing) {
    const double death = 6.0 + 2 * kKillGap;
    std::ostringstream s;
    s << Opening(5.6) << Kills(6.0, 2) << death << " call FPSPlayer.ApplyDamage 1000\n"
      << death + 0.1 << " print InGameController.isGameOver\n"
      << death + 12 << " print BaseUI.totalKill\n"
      << death + 12 << " print BaseUI.totalReward\n"
      << death + 12 << " print BaseUI.totalXp\n"
      << death + 12 << " print MissionManager.SelectedLevel\n"
      << death + 13 << " tap HomeButton\n"
      << death + 15 << " print MissionManager.CurrentMenu\n"
      << death + 16 << " quit\n";
    const PlayedRun run = Play(s.str());
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;

    EXPECT_EQ(Values(run, "InGameController.isGameOver"), std::vector<std::string>{"true"});
    const json* failed = FirstEvent(run.trace, "mission_failed");
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ((*failed)["mission"], "Mission_1");
    EXPECT_EQ((*failed)["level"], 0);
    EXPECT_EQ(FirstEvent(run.trace, "mission_complete"), nullptr);
    EXPECT_NE(FirstEvent(run.trace, "analytics", "name", "\"level_fail\""), nullptr);

    // 1.5 s later the failed panel; the kills so far and a fifth of the reward.
    const json* panel = FirstEvent(run.trace, "instantiate", "template", "\"PrefabUI/MissionFailed\"");
    ASSERT_NE(panel, nullptr);
    EXPECT_NEAR(Time(panel) - Time(failed), 1.5, 0.05);
    EXPECT_EQ(Values(run, "BaseUI.totalKill"), std::vector<std::string>{"2"});
    EXPECT_EQ(Values(run, "BaseUI.totalReward"), std::vector<std::string>{std::to_string(kLevel1Reward / 5)});
    EXPECT_EQ(Values(run, "BaseUI.totalXp"), std::vector<std::string>{std::to_string(kLevel1Xp / 5)});

    const int coinsBefore = IntPrefBefore(run.trace, "TotalCoins", Time(failed));
    const int xpBefore = IntPrefBefore(run.trace, "TotalXP", Time(failed));
    EXPECT_EQ(run.prefs.at("TotalCoins"), std::to_string(coinsBefore + kLevel1Reward / 5));
    EXPECT_EQ(run.prefs.at("TotalXP"), std::to_string(xpBefore + kLevel1Xp / 5));
    // Nothing unlocked, the same level still selected; home opens the main menu.
    EXPECT_EQ(run.prefs.at("Mission_1"), "0");
    EXPECT_EQ(Values(run, "MissionManager.SelectedLevel"), std::vector<std::string>{"0"});
    EXPECT_EQ(Values(run, "MissionManager.CurrentMenu"), std::vector<std::string>{"MainMenu"});
    const json* home = FirstEvent(run.trace, "tap", "path", "\"HomeButton\"");
    ASSERT_NE(home, nullptr);
    bool menuAfter = false;
    for (const json& e : run.trace)
        menuAfter |= e.value("event", "") == "scene_load" && e.value("scene", "") == "MainMenuUI" && Time(&e) > Time(home);
    EXPECT_TRUE(menuAfter);
}

// The on-screen controls by pointer (the first finger), as a player on a touch screen
// or with a mouse uses them. Screen pixels at 1280x720, origin bottom left; each value
// printed is the one the previous frame's updates left.
TEST_F(CampaignEndToEndTest, OnScreenControlsWorkByPointer) {
    std::ostringstream s;
    s << Opening(5.6)
      << "6.0 pointer 180 180 down\n"      // the stick's centre
      << "6.1 pointer 270 180 down\n"      // dragged full right
      << "6.2 print InputControl.moveX\n"
      << "6.2 print InputControl.sprintHold\n"
      << "6.3 pointer 270 180 up\n"
      << "6.4 print InputControl.moveX\n"
      << "6.5 pointer 1080 670 down\n"     // auto-fire, top right
      << "6.55 pointer 1080 670 up\n"
      << "6.6 print InGameController.isAutoFire\n"
      << "6.7 pointer 1135 155 down\n"     // FIRE, held
      << "6.75 print FpsInput.fire\n"
      << "6.8 pointer 1135 155 up\n"
      << "6.85 print FpsInput.fire\n"
      << "6.9 pointer 910 240 down\n"      // GRENADE, held (two in stock at first start)
      << "6.95 print InputControl.grenadeHold\n"
      << "7.0 pointer 910 240 up\n"
      << "7.05 print InputControl.grenadeHold\n"
      << "7.1 pointer 1000 500 down\n"     // the look area: 100 px to the left
      << "7.2 pointer 900 500 down\n"
      << "7.21 print InputControl.lookX\n"
      << "7.3 pointer 900 500 up\n"
      << "10.0 pointer 1220 670 down\n"    // pause, after the first 3 s
      << "10.05 pointer 1220 670 up\n"
      << "10.1 print InGameUIController.currentPanel\n"
      << "10.5 tap ResumeButton\n"
      << "10.6 print InGameUIController.currentPanel\n"
      << "11 quit\n";
    const PlayedRun run = Play(s.str());
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(Values(run, "InputControl.moveX"), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(Values(run, "InputControl.sprintHold"), std::vector<std::string>{"true"});
    EXPECT_EQ(Values(run, "InGameController.isAutoFire"), std::vector<std::string>{"true"});
    EXPECT_EQ(Values(run, "FpsInput.fire"), (std::vector<std::string>{"true", "false"}));
    EXPECT_EQ(Values(run, "InputControl.grenadeHold"), (std::vector<std::string>{"true", "false"}));
    EXPECT_EQ(Values(run, "InputControl.lookX"), std::vector<std::string>{"-12"});  // 100 px at 0.12
    const std::vector<std::string> panel = Values(run, "InGameUIController.currentPanel");
    ASSERT_EQ(panel.size(), 2u);
    EXPECT_NE(panel[0].find("PausePanel"), std::string::npos) << panel[0];
    EXPECT_EQ(panel[1].find("PausePanel"), std::string::npos) << panel[1];
}

} // namespace
