// Soldiers finding, approaching and shooting targets; walls hiding them; the
// director's order to stop.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/time/Time.h"
#include "tests/kits/soldiers/SoldierTestLevel.h"

using namespace soldiertest;

namespace {

float FlatDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

} // namespace

TEST(SoldierEngage, WalksUpToADistantTargetAndShootsIt) {
    Level level;
    level.Floor();
    kits::SoldierTuning t = Marksman(5.0f);
    t.sightRange = 40.0f;
    t.preferredRange = 8.0f;
    kits::TrainingTarget* target = level.Target("Player", {0.0f, 0.0f, 15.0f}, 1000.0f);
    kits::AISoldier* soldier = level.Soldier("Red 1", 1, {0.0f, 0.0f, -15.0f}, 0.0f, t);

    bool approached = false;
    ASSERT_TRUE(level.RunUntil(20.0, [&] {
        approached = approached || soldier->state() == kits::SoldierState::Approach;
        return soldier->state() == kits::SoldierState::Attack && target->hitCount() >= 3;
    }));
    EXPECT_TRUE(approached);
    EXPECT_EQ(soldier->target(), &target->gameObject());
    // It closed in to about its preferred range before settling.
    EXPECT_LT(FlatDistance(soldier->transform().position(), target->transform().position()), t.preferredRange * 1.3f);
    // Every hit is one bullet's damage, from the soldier.
    EXPECT_FLOAT_EQ(target->damageTaken(), 5.0f * static_cast<float>(target->hitCount()));
    EXPECT_EQ(target->lastHit().attacker.get(), &soldier->gameObject());
    EXPECT_EQ(target->lastHit().kind, kits::DamageKind::Bullet);
}

TEST(SoldierEngage, AWallBetweenKeepsItFromFiringUntilTheWallGoes) {
    Level level;
    level.Floor();
    // Within sight range and straight ahead, but behind a wall taller than the soldiers.
    engine::GameObject* wall = level.Box("Wall", {0.0f, 0.0f, 0.0f}, {12.0f, 4.0f, 0.5f});
    kits::TrainingTarget* target = level.Target("Player", {0.0f, 0.0f, 6.0f}, 1000.0f);
    kits::AISoldier* soldier = level.Soldier("Red 1", 1, {0.0f, 0.0f, -6.0f}, 0.0f, Marksman());

    level.Run(4.0);
    EXPECT_FALSE(soldier->HasLineOfSight(target->gameObject()));
    EXPECT_EQ(soldier->target(), nullptr);
    EXPECT_EQ(soldier->shotsFired(), 0);
    EXPECT_EQ(target->hitCount(), 0);

    engine::Destroy(wall);
    ASSERT_TRUE(level.RunUntil(3.0, [&] { return target->hitCount() > 0; }));
    EXPECT_TRUE(soldier->HasLineOfSight(target->gameObject()));
}

TEST(SoldierEngage, DropAllTargetsStopsEveryoneFiringUntilResumed) {
    Level level;
    level.Floor();
    kits::AIDirector* director = level.Director({}, "Medium");
    kits::TrainingTarget* target = level.Target("Player", {0.0f, 0.0f, 8.0f}, 1.0f);
    target->invulnerable = true;
    kits::AISoldier* a = level.Soldier("Red 1", 1, {-2.0f, 0.0f, 0.0f}, 0.0f, Marksman());
    kits::AISoldier* b = level.Soldier("Red 2", 1, {2.0f, 0.0f, 0.0f}, 0.0f, Marksman());
    ASSERT_TRUE(level.RunUntil(5.0, [&] { return a->shotsFired() > 0 && b->shotsFired() > 0; }));

    director->DropAllTargets();
    level.Run(0.5);  // one decision later everyone has let go
    const int hits = target->hitCount();
    const int firedA = a->shotsFired(), firedB = b->shotsFired();
    level.Run(4.0);
    EXPECT_EQ(a->target(), nullptr);
    EXPECT_EQ(b->target(), nullptr);
    EXPECT_EQ(a->shotsFired(), firedA);
    EXPECT_EQ(b->shotsFired(), firedB);
    EXPECT_EQ(target->hitCount(), hits);

    // A soldier that arrives while the order stands holds fire too.
    kits::AISoldier* late = level.Soldier("Red 3", 1, {0.0f, 0.0f, 2.0f}, 0.0f, Marksman());
    level.Run(2.0);
    EXPECT_EQ(late->shotsFired(), 0);

    director->Resume();
    ASSERT_TRUE(level.RunUntil(3.0, [&] { return target->hitCount() > hits; }));
    EXPECT_GT(late->shotsFired(), 0);
}

TEST(SoldierEngage, HuntersSeekOutOpponentsBeyondSightWhileGuardsKeepTheirPost) {
    for (const bool hunt : {true, false}) {
        SCOPED_TRACE(hunt ? "hunting" : "guarding");
        Level level;
        level.Floor(80.0f);
        kits::SoldierTuning t = Marksman(1.0f);
        t.sightRange = 25.0f;
        kits::AISoldier* red = level.Soldier("Red 1", 1, {0.0f, 0.0f, 30.0f}, 180.0f, t);
        kits::AISoldier* blue = level.Soldier("Blue 1", 0, {0.0f, 0.0f, -30.0f}, 0.0f, t);
        red->hunt = hunt;
        blue->hunt = hunt;
        level.Run(15.0);
        const float gap = FlatDistance(red->transform().position(), blue->transform().position());
        if (hunt) {
            EXPECT_LT(gap, t.sightRange);
            EXPECT_GT(red->shotsFired(), 0);
            EXPECT_GT(blue->shotsFired(), 0);
        } else {
            EXPECT_NEAR(gap, 60.0f, 0.5f);
            EXPECT_EQ(red->state(), kits::SoldierState::Idle);
            EXPECT_EQ(red->shotsFired() + blue->shotsFired(), 0);
        }
    }
}

TEST(SoldierEngage, WalksItsPatrolInOrderAndBreaksOffForAnOpponent) {
    Level level;
    level.Floor();
    kits::AISoldier* soldier = level.Soldier("Red 1", 1, {-6.0f, 0.0f, 0.0f}, 90.0f, Marksman());
    soldier->patrolWait = 0.5f;
    const glm::vec3 points[] = {{6.0f, 0.0f, 0.0f}, {6.0f, 0.0f, -8.0f}, {-6.0f, 0.0f, -8.0f}};
    for (const glm::vec3& p : points) {
        engine::GameObject* marker = engine::GameObject::Create("Point");
        marker->transform().SetPosition(p);
        soldier->patrolPoints.emplace_back(marker);
    }
    // Reached in order, then round again from the first.
    std::vector<int> visits;
    level.RunUntil(30.0, [&] {
        for (int i = 0; i < 3; ++i)
            if (FlatDistance(soldier->transform().position(), points[i]) < 0.6f && (visits.empty() || visits.back() != i))
                visits.push_back(i);
        return visits.size() >= 4;
    });
    EXPECT_EQ(visits, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(soldier->state(), kits::SoldierState::Patrol);

    kits::TrainingTarget* target = level.Target("Player", {0.0f, 0.0f, 4.0f}, 1000.0f);
    ASSERT_TRUE(level.RunUntil(5.0, [&] { return target->hitCount() > 0; }));
    EXPECT_NE(soldier->state(), kits::SoldierState::Patrol);
}

TEST(SoldierEngage, ACrowdOfHiddenOpponentsIsLookedThroughAFewRaysAtATime) {
    // Twelve opponents behind a wall, nearer than the target in plain sight. With a
    // budget of four rays a decision the soldier gets to the target at its fourth
    // decision (going on each time where the last stopped), with a large budget at
    // its first. Decisions are a second apart, the first within a second of the start.
    struct Case {
        int rays;
        double earliest, latest;  // seconds from the start until the target is taken
    };
    for (const Case c : {Case{100, 0.0, 1.1}, Case{4, 3.0, 4.1}}) {
        SCOPED_TRACE(c.rays);
        Level level;
        level.Floor();
        level.Box("Wall", {0.0f, 0.0f, -6.0f}, {10.0f, 3.0f, 0.5f});
        kits::SoldierTuning t = Marksman();
        t.sightChecksPerThink = c.rays;
        kits::AISoldier* soldier = level.Soldier("Red 1", 1, {0.0f, 0.0f, -10.0f}, 0.0f, t);
        soldier->thinkInterval = 1.0f;
        for (int i = 0; i < 12; ++i)
            level.Soldier("Blue " + std::to_string(i + 1), 0,
                          {-4.0f + 1.6f * static_cast<float>(i % 6), 0.0f, i < 6 ? -2.0f : -1.0f}, 180.0f);
        kits::TrainingTarget* player = level.Target("Player", {18.0f, 0.0f, 2.0f}, 1e6f);
        const double start = engine::Time::time();
        ASSERT_TRUE(level.RunUntil(6.0, [&] { return soldier->target() == &player->gameObject(); }));
        const double took = engine::Time::time() - start;
        EXPECT_GE(took, c.earliest);
        EXPECT_LE(took, c.latest);
    }
}
