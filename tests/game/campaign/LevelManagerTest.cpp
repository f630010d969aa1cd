/*
 * Plays levels by reporting kills to the level manager and checks when waves appear and what ends
 * the mission. StartGameLevel shows wave 0, and each wave's threshold of kills releases the next.
 * A win then shows on the controller, whose isMissionComplete flag most tests read. Several tests
 * rewrite the level record after Start, which works because the manager consults it again at each
 * kill. The rest cover the extraction point, the freezing of a standing player and the dropping of
 * enemy targets.
 */
#include <gtest/gtest.h>

#include "engine/physics/components/BoxCollider.h"
#include "engine/physics/components/CharacterController.h"
#include "engine/physics/components/Rigidbody.h"
#include "engine/time/Time.h"
#include "game/campaign/ExtractionPoint.h"
#include "kits/soldiers/AIDirector.h"
#include "kits/fps/FPSRigidBodyWalker.h"
#include "tests/game/campaign/CampaignTestSupport.h"

using campaigntest::PlayScene;
using campaigntest::TraceEvents;
using game::_LevelManager;

namespace {

// Wave objects by their place in the level record (inactive ones cannot be found by path).
engine::GameObject* WaveOf(const PlayScene& s, int index) {
    // Needs a scene whose level was built and an index within the wave list; neither is checked
    // here.
    return s.Level()->currentLevel.Enemies[static_cast<size_t>(index)].get();
}

} // namespace

TEST(LevelManager, SetUpCountsTheWavesAndHidesThem) {
    PlayScene s;
    s.Start();
    _LevelManager* level = s.Level();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetTotalEnemies(), 7);
    EXPECT_EQ(level->GetTotalEnemyLeft(), 7);
    EXPECT_EQ(level->totalWaveCount(), 2);
    // Holds the kills needed in the current wave, not the level total: 3 for wave 0, then 4 once
    // wave 1 is out.
    EXPECT_EQ(level->totalWaveEnemy, 3);
    EXPECT_EQ(level->TotalRGP(), 5);
    EXPECT_FALSE(WaveOf(s, 0)->activeSelf());
    EXPECT_FALSE(WaveOf(s, 1)->activeSelf());
    s.controller->StartGameLevel();
    EXPECT_TRUE(WaveOf(s, 0)->activeSelf());
    EXPECT_FALSE(WaveOf(s, 1)->activeSelf());
}

TEST(LevelManager, TwoWavesOfThreeAndFour) {
    PlayScene s;
    s.Start();
    _LevelManager* level = s.Level();
    s.controller->StartGameLevel();
    level->EnemyDead(false);
    level->EnemyDead(false);
    EXPECT_FALSE(WaveOf(s, 1)->activeSelf());
    EXPECT_EQ(s.enemyText->text(), "2/7");
    level->EnemyDead(false);  // the third kill releases wave 1
    EXPECT_TRUE(WaveOf(s, 1)->activeSelf());
    EXPECT_EQ(level->currentWaveIndex(), 1);
    EXPECT_EQ(level->totalWaveEnemy, 4);
    // The count starts afresh for wave 1. Three kills bring the total to six, one short of the
    // four this wave needs.
    for (int i = 0; i < 3; ++i) level->EnemyDead(false);
    EXPECT_FALSE(s.controller->isMissionComplete);
    level->EnemyDead(false);  // the seventh wins
    EXPECT_TRUE(s.controller->isMissionComplete);
    EXPECT_EQ(level->GetTotalEnemiesKilled(), 7);
    EXPECT_EQ(level->currentWaveIndex(), 1);  // the last wave stays the latest released
    EXPECT_EQ(s.enemyText->text(), "7/7");
}

TEST(LevelManager, ThresholdBelowTheWaveSizeReleasesTheNextWaveEarly) {
    PlayScene s;
    s.Start();
    _LevelManager* level = s.Level();
    level->currentLevel.nextWave = {1, 4};
    // Set-up has already copied the old threshold of 3 into this counter, so changing the list
    // alone would not affect wave 0.
    level->totalWaveEnemy = 1;
    s.controller->StartGameLevel();
    level->EnemyDead(false);
    EXPECT_TRUE(WaveOf(s, 1)->activeSelf());
    EXPECT_TRUE(WaveOf(s, 0)->activeSelf());  // two of wave 0 are still out
}

TEST(LevelManager, WhatTheLastKillAndTheSpecialTargetWin) {
    struct Case {
        const char* name;
        bool specialTask;
        bool bomb;
        bool extraction;
        bool specialKillWins;   // killing the one special target first
        bool eliminationWins;   // killing all seven ordinary enemies
    };
    // Killing everyone wins only a plain level, as any special goal holds that win back. The
    // special target wins unless a bomb must be defused as well, and it wins even where an
    // extraction point is set.
    const Case cases[] = {
        {"plain", false, false, false, false, true},
        {"special task", true, false, false, true, false},
        {"special task and bomb", true, true, false, false, false},
        {"bomb", false, true, false, false, false},
        {"extraction point", false, false, true, false, false},
        {"special task and extraction point", true, false, true, true, false},
    };
    for (const Case& c : cases) {
        // Every case is played twice in a fresh scene, because a mission that has been won keeps
        // its outcome.
        for (bool specialFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (specialFirst ? ", special target first" : ", elimination"));
            PlayScene s;
            s.Start();
            _LevelManager* level = s.Level();
            level->currentLevel.isSpecialTask = c.specialTask;
            level->currentLevel.totalSpecialTask = 1;
            level->isToDefuseBomb = c.bomb;
            // A bare object is enough here: having a point set is what holds back the win by
            // elimination, whatever components it carries.
            if (c.extraction) level->currentLevel.GoToExractionPoint = engine::GameObject::Create("Extraction");
            s.controller->StartGameLevel();
            if (specialFirst) {
                level->EnemyDead(true);
                EXPECT_EQ(s.controller->isMissionComplete, c.specialKillWins);
            } else {
                for (int i = 0; i < 7; ++i) level->EnemyDead(false);
                EXPECT_EQ(s.controller->isMissionComplete, c.eliminationWins);
                // All seven are counted as dead even where the mission goes on, so an empty enemy
                // count does not mean a win.
                EXPECT_EQ(level->GetTotalEnemyLeft(), 0);
            }
        }
    }
}

TEST(LevelManager, ExtractionPointCompletesTheMission) {
    PlayScene s;
    s.Start();
    _LevelManager* level = s.Level();
    engine::GameObject* point = engine::GameObject::Create("Extraction");
    auto* extraction = point->AddComponent<game::ExtractionPoint>();
    level->currentLevel.GoToExractionPoint = point;
    s.controller->StartGameLevel();
    for (int i = 0; i < 7; ++i) level->EnemyDead(false);
    EXPECT_FALSE(s.controller->isMissionComplete);
    extraction->PlayerReached();
    EXPECT_TRUE(s.controller->isMissionComplete);
    // Reaching the point again must not complete the mission twice; the trace may hold one event
    // only.
    extraction->PlayerReached();
    EXPECT_EQ(TraceEvents(s.trace, "mission_complete").size(), 1u);
}

TEST(LevelManager, WalkingIntoTheExtractionTriggerWins) {
    PlayScene s;
    auto* cc = s.player->AddComponent<engine::CharacterController>();
    s.Start();
    engine::GameObject* point = engine::GameObject::Create("Extraction");
    // The box is 2 deep and centred 5 ahead, so it spans 4 to 6 in front of the player, who starts
    // outside it.
    point->transform().SetPosition(s.player->transform().position() + glm::vec3(0, 1, 5));
    auto* box = point->AddComponent<engine::BoxCollider>();
    box->SetSize({2, 2, 2});
    box->SetTrigger(true);
    point->AddComponent<game::ExtractionPoint>();
    s.Level()->currentLevel.GoToExractionPoint = point;
    // Idle frames first, to show that the trigger does not fire merely by being there.
    for (int i = 0; i < 5; ++i) s.Frame(0.02f);
    EXPECT_FALSE(s.controller->isMissionComplete);
    // Sixty steps of 0.2 cover up to 12 units, more than enough to reach the box, and the bound
    // ends the test if nothing fires. No enemy is killed here, so reaching the point decides the
    // win alone.
    for (int i = 0; i < 60 && !s.controller->isMissionComplete; ++i) {
        cc->Move({0, 0, 0.2f});
        s.Frame(0.02f);
    }
    EXPECT_TRUE(s.controller->isMissionComplete);
}

TEST(LevelManager, StandingPlayerIsFrozenAfterTwoSecondsOfGameTime) {
    PlayScene s;
    // Walker and body are put on the player before Start, so they are in place when the level
    // begins.
    auto* walker = s.player->AddComponent<kits::FPSRigidBodyWalker>();
    auto* body = s.player->AddComponent<engine::Rigidbody>();
    body->SetKinematic(true);
    s.Start("Mission_1", 4);  // Mission_5: the player stands
    auto run = [&](float seconds) {
        // Adding 0.5 rounds to the nearest count of 0.1 second frames. Without it, a product just
        // below 19 would be cut to 18.
        for (int i = 0; i < static_cast<int>(seconds * 10.0f + 0.5f); ++i) s.Frame(0.1f);
    };
    run(1.9f);
    EXPECT_FALSE(walker->isFrozen());
    // Paused time does not count.
    engine::Time::SetTimeScale(0.0f);
    run(5.0f);
    EXPECT_FALSE(walker->isFrozen());
    engine::Time::SetTimeScale(1.0f);
    // Game time goes from 1.9 to 2.1 and so passes two seconds. The 5 seconds at time scale zero
    // in between add nothing.
    run(0.2f);
    EXPECT_TRUE(walker->isFrozen());
    EXPECT_EQ(body->constraints(), engine::RigidbodyConstraints::FreezeAll);
}

TEST(LevelManager, WavesAndThresholdsOfDifferentLengthsAreReportedOnceAndTheLevelStillEnds) {
    PlayScene s;
    s.Start("Mission_1", 1);  // Mission_2: three waves, two thresholds
    _LevelManager* level = s.Level();
    ASSERT_NE(level, nullptr);
    s.controller->StartGameLevel();
    level->EnemyDead(false);
    level->EnemyDead(false);
    EXPECT_FALSE(s.controller->isMissionComplete);
    // The third kill must win although the third wave has no threshold of its own; otherwise the
    // mismatch would leave the level without an end.
    level->EnemyDead(false);
    EXPECT_TRUE(s.controller->isMissionComplete);
    int lines = 0;
    for (const auto& e : TraceEvents(s.trace, "log"))
        if (e.value("text", "").find("3 waves but 2 thresholds") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

TEST(LevelManager, DisableAllEnemiesOnce) {
    PlayScene s;
    s.Start();
    auto* director = engine::GameObject::Create("AIDirector")->AddComponent<kits::AIDirector>();
    s.Level()->DisableAllEnemies();
    EXPECT_TRUE(director->targetsDropped());
    // Resume clears the dropped state, so the next check can tell a second drop from the first one
    // still standing.
    director->Resume();
    s.Level()->DisableAllEnemies();  // once only
    EXPECT_FALSE(director->targetsDropped());
    // The controller's call still reaches the director after the level has used up its single
    // call, so the two do not share one limit.
    s.controller->DisableAllEnemies();
    EXPECT_TRUE(director->targetsDropped());
}

TEST(LevelManager, EveryFieldIsReadableByName) {
    PlayScene s;
    s.Start();
    for (const char* field : {"currentLevel", "isToDefuseBomb", "isRequiredSpeceficGun", "requiredGunName",
                              "totalWaves", "currentWave", "totalEnemies", "totalEnemiesLeft", "totalWaveEnemy",
                              "totalEnemeisKilled", "totalRGP", "isAllEnemyRemoved"})
        EXPECT_NE(PlayScene::Print(*s.Level(), field), "<no field>") << field;
    EXPECT_EQ(PlayScene::Print(*s.Level(), "totalEnemies"), "7");
    // The record is a nested type, so its inner lists must appear in the printed text as well.
    EXPECT_NE(PlayScene::Print(*s.Level(), "currentLevel").find("[false, true]"), std::string::npos);
}
