/*
 * Checks the bookkeeping of a survival run: deaths turn into kills and money while it lasts, and
 * the player's fall ends it. The fixture wires one controller to a spawner, a result panel and its
 * texts; the cases then deal damage, let frames pass so that the death reaches the controller, and
 * read back its fields, the texts and the trace file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/weapons/SurvivalController.h"
#include "game/weapons/WS_DamageManager.h"
#include "game/weapons/WS_EnemyDead.h"
#include "game/weapons/WS_EnemySpawner.h"
#include "tests/game/weapons/WeaponSceneFixture.h"

using game::SurvivalController;

namespace {

struct SurvivalControllerTest : ::testing::Test, wsscene::WeaponScene {
    SurvivalController* rules = nullptr;
    engine::Text* counter = nullptr;
    engine::Text* killsShown = nullptr;
    engine::Text* cashShown = nullptr;
    engine::GameObject* panel = nullptr;
    game::WS_EnemySpawner* spawner = nullptr;

    // The references are assigned before the first Frame, so the controller already has them when
    // it starts and hides the panel.
    SurvivalControllerTest() {
        spawner = Object("Spawner")->AddComponent<game::WS_EnemySpawner>();
        panel = Object("Panel");
        killsShown = Object("Kills")->AddComponent<engine::Text>();
        cashShown = Object("Cash")->AddComponent<engine::Text>();
        counter = Object("Counter")->AddComponent<engine::Text>();
        rules = Object("Survival")->AddComponent<SurvivalController>();
        rules->spawner = spawner;
        rules->resultPanel = panel;
        rules->killsText = killsShown;
        rules->rewardText = cashShown;
        rules->killCounter = counter;
        Frame();
    }
    // Instantiated directly instead of through the spawner, so the reward is exactly the amount
    // given.
    engine::GameObject* Enemy(int money) {
        engine::GameObject* e = engine::Instantiate(Ref("Spawn/Target"));
        e->GetComponent<game::WS_EnemyDead>()->MoneyPlus = money;
        return e;
    }
    // The trace holds one JSON object per line. An entry without "event" reads as "" and matches
    // no named event; a file that cannot be opened yields 0.
    int TraceCount(const std::string& event) const {
        int n = 0;
        std::ifstream in(dir.path / "trace.jsonl");
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && nlohmann::json::parse(line).value("event", "") == event) ++n;
        return n;
    }
};

TEST_F(SurvivalControllerTest, EveryEnemyThatDiesIsAKillAndEarnsItsMoney) {
    EXPECT_FALSE(panel->activeSelf());
    engine::GameObject* a = Enemy(20);
    engine::GameObject* b = Enemy(23);
    Enemy(30);  // stays alive
    Frame();
    EXPECT_EQ(rules->kills, 0);
    // 500 is far more than the target's 100 HP, so one hit kills.
    a->GetComponent<game::WS_DamageManager>()->ApplyDamage(500);
    Frame();
    Frame();
    EXPECT_EQ(rules->kills, 1);
    EXPECT_EQ(counter->text(), "1");
    b->GetComponent<game::WS_DamageManager>()->ApplyDamage(500);
    Frame();
    Frame();
    EXPECT_EQ(rules->kills, 2);
    // 20 + 23; the 30 of the survivor is not paid.
    EXPECT_EQ(rules->reward, 43);
}

TEST_F(SurvivalControllerTest, ThePlayerFallingEndsTheRunOnce) {
    engine::GameObject* a = Enemy(20);
    Frame();
    a->GetComponent<game::WS_DamageManager>()->ApplyDamage(500);
    Frame();
    rules->PlayerKilled();
    // The second call must change nothing: the trace may hold only one "survival_over" entry
    // afterwards.
    rules->PlayerKilled();
    EXPECT_TRUE(rules->isOver);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(spawner->enabled());
    EXPECT_EQ(killsShown->text(), "1");
    EXPECT_EQ(cashShown->text(), "20");
    // The end of the run freezes game time, yet Frame can still be called below.
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    Frame();
    EXPECT_EQ(TraceCount("survival_over"), 1);
    Enemy(20);  // nothing counts any more
    Frame();
    EXPECT_EQ(rules->kills, 1);
}

} // namespace
