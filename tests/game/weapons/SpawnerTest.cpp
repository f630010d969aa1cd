/*
 * Drives the enemy spawner and the plain spawner in a live scene and checks when they spawn, how
 * many, where and how strong. Each case builds a spawner on the "Spawn/Target" template, sets its
 * public fields, lets simulated time run with Advance or Frame, and reads the result back through
 * the "Enemy" tag and numberOfSpawned. The tag lookup sees enemies whoever created them, so a case
 * that uses several spawners in one scene has to destroy the earlier one first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Scene.h"
#include "engine/graphics/MeshRenderer.h"
#include "game/weapons/WS_DamageManager.h"
#include "game/weapons/WS_EnemyDead.h"
#include "game/weapons/WS_EnemySpawner.h"
#include "game/weapons/WS_Spawner.h"
#include "tests/game/weapons/WeaponSceneFixture.h"

using game::WS_EnemySpawner;
using game::WS_Spawner;

namespace {

struct SpawnerTest : ::testing::Test, wsscene::WeaponScene {
    // The result is a snapshot of raw pointers, so fetch it again after time has advanced.
    static std::vector<engine::GameObject*> Enemies() { return engine::GameObject::FindGameObjectsWithTag("Enemy"); }

    // Standing off the origin lets the position checks tell an offset from the spawner apart from
    // an offset from the world's centre. Delay and TimeSpawn keep their defaults here; a case that
    // needs others sets them before its first frame.
    WS_EnemySpawner* EnemySpawner(float count, int radius = 0) {
        engine::GameObject* o = Object("EnemySpawner", {10, 0, -5});
        o->AddComponent<engine::MeshRenderer>();
        auto* s = o->AddComponent<WS_EnemySpawner>();
        s->ObjectSpawn = Ref("Spawn/Target");
        s->ObjectCount = count;
        s->Radiun = radius;
        return s;
    }
};

TEST_F(SpawnerTest, FirstSpawnComesAfterDelayAndIntervalThenEveryInterval) {
    WS_EnemySpawner* spawner = EnemySpawner(10);
    Frame();
    EXPECT_FALSE(spawner->gameObject().GetComponent<engine::MeshRenderer>()->enabled());  // the marker is hidden
    // One frame plus 22.9 s stops just short of 23 s; the next 0.2 s carries the clock across it.
    Advance(22.9);
    EXPECT_TRUE(Enemies().empty());
    Advance(0.2);  // 23 s: Delay 3 + TimeSpawn 20
    EXPECT_EQ(Enemies().size(), 1u);
    EXPECT_EQ(spawner->numberOfSpawned, 1);
    // The clock now stands near 42.9 s, short of the second spawn at 43 s (23 + 20). The delay is
    // not paid again.
    Advance(19.8);
    EXPECT_EQ(Enemies().size(), 1u);
    Advance(0.3);
    EXPECT_EQ(Enemies().size(), 2u);
}

// The limit counts tagged enemies that are alive, not the spawner's own output: five enemies it
// never made fill an ObjectCount of 5.
TEST_F(SpawnerTest, NoSpawnWhileTheCountOfEnemiesIsReachedUntilOneIsGone) {
    WS_EnemySpawner* spawner = EnemySpawner(5);
    spawner->Delay = 0;
    spawner->TimeSpawn = 1;
    std::vector<engine::GameObject*> alive;
    for (int i = 0; i < 5; ++i) {
        engine::GameObject* e = Object("Alive");
        e->SetTag("Enemy");
        alive.push_back(e);
    }
    // Five intervals pass, so only the limit can explain that nothing was spawned.
    Advance(5);
    EXPECT_EQ(Enemies().size(), 5u);
    EXPECT_EQ(spawner->numberOfSpawned, 0);
    // Four left is below the limit. The 1.1 s that follow hold one interval of 1 s, and the single
    // replacement brings the count back to 5.
    engine::Destroy(alive[0]);
    Advance(1.1);
    EXPECT_EQ(Enemies().size(), 5u);
    EXPECT_EQ(spawner->numberOfSpawned, 1);
}

// The bonus is computed from numberOfSpawned before the new enemy is counted, and fractions are
// cut off: 21 x 1.7 = 35.7 gives 35 HP, 21 x 0.1 = 2.1 gives 2 money.
TEST_F(SpawnerTest, EachSpawnIsTougherAndPaysMoreByWholeSteps) {
    struct Case {
        int spawnedBefore, extraHp, extraMoney;
    };
    // 3 x 1.7 = 5.1 and 3 x 0.1 = 0.3; 10 x 1.7 = 17 and 10 x 0.1 = 1.
    for (const Case c : {Case{0, 0, 0}, Case{3, 5, 0}, Case{10, 17, 1}, Case{21, 35, 2}}) {
        WS_EnemySpawner* spawner = EnemySpawner(100);
        spawner->Delay = 0;
        spawner->TimeSpawn = 0.5f;
        Frame();
        // Writing the counter jumps straight to a late spawn without waiting for the earlier ones.
        spawner->numberOfSpawned = c.spawnedBefore;
        const size_t before = Enemies().size();
        // Long enough for one interval of 0.5 s but not for two, so exactly one enemy is added.
        Advance(0.6);
        std::vector<engine::GameObject*> now = Enemies();
        ASSERT_EQ(now.size(), before + 1) << c.spawnedBefore;
        // Relies on the tag lookup listing the newest object last, since enemies of earlier rounds
        // are still in the scene.
        engine::GameObject* spawned = now.back();
        EXPECT_EQ(spawned->GetComponent<game::WS_DamageManager>()->HP, 100 + c.extraHp) << c.spawnedBefore;
        EXPECT_EQ(spawned->GetComponent<game::WS_EnemyDead>()->MoneyPlus, 20 + c.extraMoney) << c.spawnedBefore;
        EXPECT_EQ(spawner->numberOfSpawned, c.spawnedBefore + 1);
        // Left alive, this spawner would go on spawning in the next round and break its "before +
        // 1" check. The frame lets the destruction take effect.
        engine::Destroy(&spawner->gameObject());
        Frame();
    }
}

// Offsets are whole numbers whose upper end is excluded: a radius of 3 gives -3, -2, -1, 0, 1 or 2
// on x and z, and none on y.
TEST_F(SpawnerTest, SpawnPointIsWithinTheRadiusOnWholeUnitsAndScaleFollowsTheSettings) {
    WS_EnemySpawner* spawner = EnemySpawner(1000, 3);
    spawner->Delay = 0;
    spawner->TimeSpawn = 0;
    spawner->RandomScale = false;
    spawner->ScaleMult = 1.5f;
    Advance(2);
    const std::vector<engine::GameObject*> spawned = Enemies();
    ASSERT_GT(spawned.size(), 50u);
    // The bounds alone would also pass if every enemy stood in one spot, so both ends must turn
    // up. With six even outcomes and more than 50 draws, missing a given end has a chance of about
    // (5/6)^50, or 0.01 %.
    bool sawLow = false, sawHigh = false;
    for (engine::GameObject* e : spawned) {
        const glm::vec3 p = e->transform().position() - glm::vec3(10, 0, -5);
        EXPECT_GE(p.x, -3.0f);
        EXPECT_LE(p.x, 2.0f);
        EXPECT_GE(p.z, -3.0f);
        EXPECT_LE(p.z, 2.0f);
        EXPECT_FLOAT_EQ(p.y, 0.0f);
        EXPECT_FLOAT_EQ(p.x, std::round(p.x));
        sawLow = sawLow || p.x == -3.0f;
        sawHigh = sawHigh || p.x == 2.0f;
        EXPECT_FLOAT_EQ(e->transform().localScale().x, 3.0f);  // its own 2, times 1.5
        EXPECT_FLOAT_EQ(e->transform().localScale().y, 3.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
}

// With RandomScale left on, the scale is a random hundredth from 0.00 to 0.99, the same on x and
// z, and the template's own scale of 2 no longer shows.
TEST_F(SpawnerTest, RandomScaleIsAHundredthStepFromZeroUpAndCanBeZero) {
    WS_EnemySpawner* spawner = EnemySpawner(100000);
    spawner->Delay = 0;
    spawner->TimeSpawn = 0;
    Advance(10);
    bool zero = false;
    for (engine::GameObject* e : Enemies()) {
        const float s = e->transform().localScale().x;
        EXPECT_GE(s, 0.0f);
        EXPECT_LE(s, 0.99f + 1e-6f);
        // Hundredths have no exact float form, so the value is scaled to whole numbers and
        // compared with a tolerance.
        EXPECT_NEAR(s * 100.0f, std::round(s * 100.0f), 1e-3f);
        EXPECT_FLOAT_EQ(e->transform().localScale().z, s);
        zero = zero || s == 0.0f;
    }
    EXPECT_TRUE(zero);
}

// The template is taken away before the first frame. The counter must stay at 0 too: an attempt
// that yields no object does not count as a spawn.
TEST_F(SpawnerTest, WithoutATemplateNothingIsSpawned) {
    WS_EnemySpawner* spawner = EnemySpawner(10);
    spawner->ObjectSpawn = {};
    spawner->Delay = 0;
    spawner->TimeSpawn = 0;
    Advance(1);
    EXPECT_TRUE(Enemies().empty());
    EXPECT_EQ(spawner->numberOfSpawned, 0);
}

TEST_F(SpawnerTest, ACountOfZeroNeverSpawnsAndANegativeRadiusStillSpawnsNearby) {
    WS_EnemySpawner* none = EnemySpawner(0);
    none->Delay = 0;
    none->TimeSpawn = 0;
    Advance(1);
    EXPECT_TRUE(Enemies().empty());
    // Removed so that the three enemies counted below can only come from the second spawner.
    engine::Destroy(&none->gameObject());
    WS_EnemySpawner* odd = EnemySpawner(3, -4);
    odd->Delay = 0;
    odd->TimeSpawn = 0;
    Advance(1);
    ASSERT_EQ(Enemies().size(), 3u);
    // A radius of -4 may reach a corner 4 units off on both axes, and 4 x 1.414 = 5.66 lies inside
    // the 6 allowed.
    for (engine::GameObject* e : Enemies()) EXPECT_LE(glm::distance(e->transform().position(), glm::vec3(10, 0, -5)), 6.0f);
}

TEST_F(SpawnerTest, PlainSpawnerHasNoDelayNoGrowthAndKeepsLockedAxes) {
    engine::GameObject* o = Object("Spawner", {4, 7, -2});
    auto* spawner = o->AddComponent<WS_Spawner>();
    spawner->ObjectSpawn = Ref("Spawn/Target");
    spawner->ObjectCount = 100;
    spawner->Radiun = 5;
    spawner->TimeSpawn = 2;
    spawner->RandomScale = false;
    // With a radius of 5 the x offset would normally vary; the lock pins it to the spawner's own
    // 4.
    spawner->LockX = true;
    Advance(1.9);
    EXPECT_TRUE(Enemies().empty());
    Advance(0.2);  // game time 2: the first spawn
    ASSERT_EQ(Enemies().size(), 1u);
    // This brings the clock to about 4.2 s: past the second spawn at 4 s, well before a third at 6
    // s.
    Advance(2.1);
    const std::vector<engine::GameObject*> spawned = Enemies();
    ASSERT_EQ(spawned.size(), 2u);
    for (engine::GameObject* e : spawned) {
        EXPECT_FLOAT_EQ(e->transform().position().x, 4.0f);  // locked
        EXPECT_FLOAT_EQ(e->transform().position().y, 7.0f);  // no offset upwards anyway
        // Growth would show by the second enemy: under the enemy spawner's rule it would have 101
        // HP (1 x 1.7 cut to 1).
        EXPECT_EQ(e->GetComponent<game::WS_DamageManager>()->HP, 100);
        EXPECT_EQ(e->GetComponent<game::WS_EnemyDead>()->MoneyPlus, 20);
    }
}

} // namespace
