// Taking cover behind obstacles and moving on from it.
#include <gtest/gtest.h>

#include "engine/physics/components/Physics.h"
#include "tests/kits/soldiers/SoldierTestLevel.h"

using namespace soldiertest;

namespace {

// Whether the obstacle named `box` stands between the target's chest and the
// soldier's waist.
bool HiddenBehind(const kits::AISoldier& soldier, const kits::TrainingTarget& target, const std::string& box) {
    // The line runs from 1.2 above the target's position to 0.8 above the soldier's. Close behind
    // a box 1.1 high it is still near 0.8, so the box blocks it although a shot from head height
    // can pass above.
    const glm::vec3 from = target.transform().position() + glm::vec3(0.0f, 1.2f, 0.0f);
    const glm::vec3 to = soldier.transform().position() + glm::vec3(0.0f, 0.8f, 0.0f);
    const auto hit = engine::Physics::Linecast(from, to, engine::Physics::DefaultRaycastLayers, false);
    // Only the first thing on the line counts. A clear line, or one stopped by another object,
    // gives false.
    return hit && hit->gameObject().name() == box;
}

} // namespace

TEST(SoldierCover, GoesBehindANearbyBoxOnTheFarSideAndFiresOverIt) {
    Level level;
    level.Floor();
    // A low box off to the side, and a taller one that would hide the target.
    level.Box("Low", {3.0f, 0.0f, 2.0f}, {2.0f, 1.1f, 0.6f});
    level.Box("Tall", {-4.0f, 0.0f, 3.0f}, {2.0f, 3.0f, 0.6f});
    kits::TrainingTarget* target = level.Target("Player", {0.0f, 0.0f, 14.0f}, 1000.0f);
    // Keeps the target in the fight for the whole test while its hits are still counted.
    target->invulnerable = true;
    kits::SoldierTuning t = Marksman(1.0f);
    t.preferredRange = 12.0f;
    kits::AISoldier* soldier = level.Soldier("Red 1", 1, {0.0f, 0.0f, 0.0f}, 0.0f, t);

    bool tookCover = false;
    // The flag remembers that TakeCover was seen, since that state is over by the time Attack
    // begins. An attack before any move to cover does not end the wait.
    ASSERT_TRUE(level.RunUntil(8.0, [&] {
        tookCover = tookCover || soldier->state() == kits::SoldierState::TakeCover;
        return tookCover && soldier->state() == kits::SoldierState::Attack;
    }));
    EXPECT_TRUE(soldier->hasCover());
    EXPECT_LT(soldier->transform().position().z, 2.0f);  // on the far side from the target
    EXPECT_TRUE(HiddenBehind(*soldier, *target, "Low"));
    // The low box leaves the head free to shoot over.
    const int hits = target->hitCount();
    level.Run(3.0);
    // Compared with the count taken on arrival, so hits scored earlier cannot satisfy it.
    EXPECT_GT(target->hitCount(), hits);
}

TEST(SoldierCover, MovesToAnotherSpotAfterItsRepositionTime) {
    Level level;
    level.Floor();
    level.Box("Left", {-3.0f, 0.0f, 2.0f}, {1.6f, 1.1f, 0.6f});
    level.Box("Right", {3.0f, 0.0f, 2.0f}, {1.6f, 1.1f, 0.6f});
    kits::TrainingTarget* target = level.Target("Player", {0.0f, 0.0f, 14.0f}, 1000.0f);
    target->invulnerable = true;
    kits::SoldierTuning t = Marksman(1.0f);
    t.preferredRange = 12.0f;
    t.repositionTime = 2.0f;
    kits::AISoldier* soldier = level.Soldier("Red 1", 1, {0.0f, 0.0f, 0.0f}, 0.0f, t);
    ASSERT_TRUE(level.RunUntil(8.0, [&] { return soldier->state() == kits::SoldierState::Attack && soldier->hasCover(); }));
    // A copy, so it keeps the first spot when the soldier picks another.
    const glm::vec3 first = soldier->coverPoint();

    bool moved = false;
    ASSERT_TRUE(level.RunUntil(8.0, [&] {
        moved = moved || soldier->state() == kits::SoldierState::Reposition;
        return moved && soldier->state() == kits::SoldierState::Attack;
    }));
    // The boxes' centres are 6 apart and each is 1.6 wide, so shifting along the same box is too
    // short a move to pass.
    EXPECT_GT(glm::length(soldier->coverPoint() - first), 3.0f);
    // Which box comes first is left open; either is accepted as the second.
    EXPECT_TRUE(HiddenBehind(*soldier, *target, "Left") || HiddenBehind(*soldier, *target, "Right"));
}

TEST(SoldierCover, WithNothingNearbyItHoldsItsGroundAndFires) {
    Level level;
    level.Floor();
    kits::TrainingTarget* target = level.Target("Player", {0.0f, 0.0f, 10.0f}, 1000.0f);
    target->invulnerable = true;
    kits::AISoldier* soldier = level.Soldier("Red 1", 1, {0.0f, 0.0f, 0.0f}, 0.0f, Marksman(1.0f));
    ASSERT_TRUE(level.RunUntil(3.0, [&] { return target->hitCount() > 0; }));
    EXPECT_EQ(soldier->state(), kits::SoldierState::Attack);
    EXPECT_FALSE(soldier->hasCover());
    // The soldier started at the origin, so the length of its position is the distance it has
    // strayed.
    EXPECT_LT(glm::length(soldier->transform().position()), 0.5f);
}
