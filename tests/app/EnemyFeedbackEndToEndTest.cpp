// Campaign soldiers through the real binary, headless, driven by a script: a hit shows
// the soldier's floating health bar for 1.5 s, deaths play the weighted cries (never
// the kit's own death sound), and the fuel depot's worker walks his round in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/ScriptedRun.h"
#include "tests/support/TestFiles.h"

using nlohmann::json;

namespace {

using EnemyRun = test::ScriptedRun;

struct EnemyFeedbackEndToEndTest : ::testing::Test {
    test::TempDir dir{"fps_enemy_e2e"};

    EnemyRun Play(const std::string& script) { return test::RunScript(dir.path, script); }
    static std::vector<std::string> Values(const EnemyRun& run, const std::string& field) { return run.Values(field); }
};

TEST_F(EnemyFeedbackEndToEndTest, HitShowsTheBarAndDeathsPlayTheWeightedCries) {
    std::ostringstream s;
    s << "0.5 call StarterScriptConsent.AcceptBtnClicked\n"
      << "2.0 call MissionManager.SetSelectedMission Mission_1\n"
      << "2.1 load Level_1\n"
      << "5.6 tap TapToPlay\n"
      << "6.0 call SoldierHealth.ApplyDamage 40\n"
      << "6.1 print EnemyHealthBar.displayHealth\n"
      << "6.1 print EnemyHealthBar.TotalHealth\n"
      << "7.8 print EnemyHealthBar.displayHealth\n";
    for (int i = 0; i < 10; ++i) s << 8.0 + i * 3.3 << " call SoldierHealth.ApplyDamage 1000\n";
    const EnemyRun run = Play(s.str());
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;

    EXPECT_EQ(Values(run, "EnemyHealthBar.displayHealth"), (std::vector<std::string>{"true", "false"}));
    EXPECT_EQ(Values(run, "EnemyHealthBar.TotalHealth"), std::vector<std::string>{"100"});

    const std::set<std::string> cries{"enemy_death", "enemy_death_grunt", "enemy_death_cry"};
    int played = 0;
    bool completed = false;
    for (const json& e : run.trace) {
        if (e.value("event", "") == "mission_complete") completed = true;
        if (e.value("event", "") != "sound") continue;
        const std::string clip = e.value("clip", "");
        if (clip.rfind("enemy_death", 0) != 0) continue;
        EXPECT_TRUE(cries.count(clip)) << clip;
        EXPECT_DOUBLE_EQ(e.value("volume", 0.0), 1.0);
        ++played;
    }
    // Ten deaths, each with an even chance of a cry: some play, not all.
    EXPECT_GT(played, 0);
    EXPECT_LT(played, 10);
    EXPECT_TRUE(completed);
}

TEST_F(EnemyFeedbackEndToEndTest, DepotWorkerWalksHisRoundInOrder) {
    const EnemyRun run = Play(
        "0.5 call StarterScriptConsent.AcceptBtnClicked\n"
        "2.0 call MissionManager.SetSelectedMission Mission_1\n"
        "2.05 call MissionManager.SetNextLevel\n"
        "2.1 call MissionManager.SetNextLevel\n"
        "2.2 load Level_3\n"
        "5.6 call InGameUIController.TAPTOPlay\n"
        // 2 s at the first stop, 28 m to the second, 8 m to the third at 1.8 m/s.
        "12 print Patrol._patrolPositionIndex\n"
        "26 print Patrol._patrolPositionIndex\n"
        "35 print Patrol._patrolPositionIndex\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(Values(run, "Patrol._patrolPositionIndex"), (std::vector<std::string>{"1", "2", "3"}));
}

} // namespace
