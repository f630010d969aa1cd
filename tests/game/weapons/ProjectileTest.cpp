/*
 * Checks the motion, lifetime and targeting of pooled bullets, missiles and ray shots. Fire takes
 * a sleeping copy of a template, lets the test adjust it and then wakes it, so changes are in
 * place before the shot begins. Step runs frames of 0.02 s for the speed calculations, while
 * lifetimes and searches are measured in normal frames. A shot that has ended goes back to the
 * pool and may be handed out again, so several tests ask whether it is still out and whether its
 * state was reset.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Scene.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/physics/components/Rigidbody.h"
#include "engine/time/Time.h"
#include "game/weapons/WS_DamageManager.h"
#include "game/weapons/WS_MoverBullet.h"
#include "game/weapons/WS_MoverMissile.h"
#include "game/weapons/WS_RayShoot.h"
#include "game/weapons/WeaponPool.h"
#include "tests/game/weapons/WeaponSystemFixture.h"

using game::WeaponPool;
using game::WS_MoverBullet;
using game::WS_MoverMissile;
using game::WS_RayShoot;

namespace {

struct ProjectileTest : ::testing::Test, wsys::WeaponSystem {
    // A pooled copy of the template at `at` facing +Z, filled in by `fill` before it wakes.
    template <class F>
    engine::GameObject* Fire(const char* path, glm::vec3 at, F&& fill, glm::quat rotation = glm::quat(1, 0, 0, 0)) {
        engine::GameObject* shot = WeaponPool::Take(Ref(path), at, rotation);
        // The fatal ASSERT form cannot be used in a function that returns a value, so the failure
        // is recorded here and null is returned below.
        EXPECT_NE(shot, nullptr);
        if (!shot) return nullptr;
        fill(*shot);
        WeaponPool::Wake(*shot);
        return shot;
    }
    engine::GameObject* Fire(const char* path, glm::vec3 at = glm::vec3(0.0f)) {
        return Fire(path, at, [](engine::GameObject&) {});
    }
    void Step() { engine->Frame(0.02); }
};

TEST_F(ProjectileTest, ABulletAcceleratesToSpeedMaxAndStaysThere) {
    engine::GameObject* shot = Fire("Shots/Bullet");
    auto* bullet = shot->GetComponent<WS_MoverBullet>();
    ASSERT_NE(bullet, nullptr);
    Step();
    // The template's speed of 10 rises by 1 per step: 11, then 12, where the maximum holds it for
    // the remaining steps.
    EXPECT_NEAR(bullet->Speed, 11.0f, 1e-4);
    Step();
    EXPECT_NEAR(bullet->Speed, 12.0f, 1e-4);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_NEAR(bullet->Speed, 12.0f, 1e-4);
    EXPECT_NEAR(shot->GetComponent<engine::Rigidbody>()->velocity().z, 12.0f, 1e-3);
    // A reused bullet starts again from its authored speed.
    WeaponPool::Release(*shot);
    Step();
    engine::GameObject* again = Fire("Shots/Bullet");
    EXPECT_EQ(again, shot);
    // The pool returned the same object, whose speed had reached 12. Reading 10 before any step
    // shows that waking restored the starting value.
    EXPECT_NEAR(again->GetComponent<WS_MoverBullet>()->Speed, 10.0f, 1e-4);
}

TEST_F(ProjectileTest, AReusedBulletLivesItsWholeLifetimeAgain) {
    for (int round = 0; round < 2; ++round) {
        engine::GameObject* shot = Fire("Shots/Bullet", {0, 5, 0});
        const double start = engine::Time::time();
        while (WeaponPool::IsOut(*shot) && engine::Time::time() - start < 4.0) Frame();
        // The second round catches a lifetime that is not restarted on reuse. The 4 s limit ends
        // the wait if the bullet never leaves.
        EXPECT_NEAR(engine::Time::time() - start, 3.0, 2.0 / 60) << "round " << round;
    }
}

TEST_F(ProjectileTest, APhysicsBulletAtRestKeepsItsOrientation) {
    engine::GameObject* shot = Fire("Shots/Bullet", {0, 0, 0}, [](engine::GameObject& o) {
        o.GetComponent<WS_MoverBullet>()->RigidbodyProjectile = true;
    }, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    const glm::quat before = shot->transform().rotation();
    for (int i = 0; i < 3; ++i) Step();
    const glm::quat after = shot->transform().rotation();
    // A quaternion and its negative describe the same rotation, hence the absolute value. Had the
    // 90 degree turn been lost to the identity, the result would be about 0.707.
    EXPECT_NEAR(std::abs(glm::dot(before, after)), 1.0f, 1e-5);
}

TEST_F(ProjectileTest, AMissileWithoutNoiseFliesStraightAtSpeedTimesStep) {
    engine::GameObject* shot = Fire("Shots/Missile");
    for (int i = 0; i < 5; ++i) Step();
    const glm::vec3 v = shot->GetComponent<engine::Rigidbody>()->velocity();
    EXPECT_NEAR(v.x, 0.0f, 1e-5);
    EXPECT_NEAR(v.y, 0.0f, 1e-5);
    // The step length is multiplied into the velocity itself, so a speed of 80 moves the missile
    // at 1.6 units per second, not 80.
    EXPECT_NEAR(v.z, 80.0f * 0.02f, 1e-4);
}

TEST_F(ProjectileTest, AMissileWithADamageCarrierGoesOffHalfASecondBeforeItsLifetime) {
    engine::GameObject* shot = Fire("Shots/FusedMissile");
    const double start = engine::Time::time();
    while (WeaponPool::IsOut(*shot) && engine::Time::time() - start < 6.0) Frame();
    // The plain missile below lasts 5 s; the one with a damage carrier must end at 4.5 s.
    EXPECT_NEAR(engine::Time::time() - start, 4.5, 2.0 / 60);
}

TEST_F(ProjectileTest, AMissileWithoutACarrierLastsItsWholeLifetime) {
    engine::GameObject* shot = Fire("Shots/Missile");
    const double start = engine::Time::time();
    while (WeaponPool::IsOut(*shot) && engine::Time::time() - start < 6.0) Frame();
    EXPECT_NEAR(engine::Time::time() - start, 5.0, 2.0 / 60);
}

TEST_F(ProjectileTest, ASeekerStartsSearchingOnFrameDurationLockPlusTwo) {
    engine::GameObject* shot = Fire("Shots/Missile", {0, 0, 0}, [](engine::GameObject& o) {
        o.GetComponent<WS_MoverMissile>()->Seeker = true;
    });
    auto* missile = shot->GetComponent<WS_MoverMissile>();
    int firstSearch = 0;
    for (int frame = 1; frame <= 60 && firstSearch == 0; ++frame) {
        Frame();
        if (missile->Searches() > 0) firstSearch = frame;
    }
    // The template's DurationLock of 40 plus two gives frame 42, with frames counted from 1. A
    // missile that never searches leaves 0 and fails.
    EXPECT_EQ(firstSearch, 42);
}

TEST_F(ProjectileTest, ASeekerFindsTheNearestTargetInItsConeThroughTheTagIndex) {
    Object("Far", {0, 0, 60}, "Enemy");
    engine::GameObject* near = Object("Near", {2, 0, 30}, "Enemy");
    Object("Behind", {0, 0, -10}, "Enemy");
    // At a distance of about 30.02 this is slightly closer than Near at 30.07, and Behind is
    // closer still. Picking by distance alone would choose wrongly; the cone has to rule both out.
    Object("Aside", {30, 0, 1}, "Enemy");
    engine::GameObject* shot = Fire("Shots/Missile", {0, 0, 0}, [](engine::GameObject& o) {
        auto* m = o.GetComponent<WS_MoverMissile>();
        m->Seeker = true;
        // Removes the wait, so the first search falls on frame 2 and three frames are enough.
        m->DurationLock = 0;
    });
    auto* missile = shot->GetComponent<WS_MoverMissile>();
    Frames(3);
    EXPECT_EQ(missile->Target.get(), near);
    EXPECT_TRUE(missile->locked);
    const int searches = missile->Searches();
    Frames(5);
    EXPECT_EQ(missile->Searches(), searches) << "a missile with a target stops searching";
}

TEST_F(ProjectileTest, AMissileLosesATargetBehindItInTheFirstHomingFrame) {
    engine::GameObject* target = Object("Target", {0, 0, -20}, "Enemy");
    engine::GameObject* shot = Fire("Shots/Missile", {0, 0, 0}, [&](engine::GameObject& o) {
        // The target is assigned by hand and Seeker is not switched on here, so the test covers
        // losing a target and not finding one.
        o.GetComponent<WS_MoverMissile>()->Target = target;
    });
    Frame();
    EXPECT_FALSE(shot->GetComponent<WS_MoverMissile>()->Target);
}

TEST_F(ProjectileTest, AMissileTurnsTowardATargetAheadAndKeepsIt) {
    engine::GameObject* target = Object("Target", {10, 0, 40}, "Enemy");
    engine::GameObject* shot = Fire("Shots/Missile", {0, 0, 0}, [&](engine::GameObject& o) {
        o.GetComponent<WS_MoverMissile>()->Target = target;
    });
    // The missile starts at the origin, so the target's position is also the direction to it. The
    // dot product begins at about 0.97, leaving room to improve.
    const float before = glm::dot(glm::normalize(target->transform().position()), shot->transform().forward());
    Frames(10);
    auto* missile = shot->GetComponent<WS_MoverMissile>();
    EXPECT_EQ(missile->Target.get(), target);
    // Worked out again from the new position, because the missile has moved as well as turned.
    const glm::vec3 to = glm::normalize(target->transform().position() - shot->transform().position());
    EXPECT_GT(glm::dot(to, shot->transform().forward()), before);
    // A destroyed target reads as none.
    engine::Destroy(target);
    Frames(2);
    EXPECT_FALSE(missile->Target);
}

TEST_F(ProjectileTest, ARayShotThatMissesEndsRangeAheadAndDamagesNothing) {
    engine::GameObject* crate = Box("Crate", {0, 0, -10});
    auto* hp = crate->AddComponent<game::WS_DamageManager>();
    engine::GameObject* shot = Fire("Shots/Ray", {1, 2, 3});
    auto* ray = shot->GetComponent<WS_RayShoot>();
    // Starting at z = 3 with a range of 50, the shot ends at z = 53. The crate lies behind the
    // start and must not be touched.
    EXPECT_NEAR(glm::distance(ray->AimPoint, glm::vec3(1, 2, 53)), 0.0f, 1e-3);
    EXPECT_EQ(hp->HP, 100);
    auto* trail = shot->GetComponent<engine::LineRenderer>();
    EXPECT_NEAR(glm::distance(trail->GetPosition(1), ray->AimPoint), 0.0f, 1e-4);
    EXPECT_NEAR(glm::distance(trail->GetPosition(0), glm::vec3(1, 2, 3)), 0.0f, 1e-4);
}

TEST_F(ProjectileTest, ARayShotSendsItsDamageToWhatItHitsFirstAndLeavesAfterItsLifetime) {
    engine::GameObject* crate = Box("Crate", {0, 0, 10});
    auto* hp = crate->AddComponent<game::WS_DamageManager>();
    engine::GameObject* behind = Box("Behind", {0, 0, 20});
    auto* hpBehind = behind->AddComponent<game::WS_DamageManager>();
    engine::GameObject* shot = Fire("Shots/Ray", {0, 0, 0}, [](engine::GameObject& o) {
        // The crate is created without this tag and still loses its 25 points, so the list does
        // not limit what the ray damages.
        o.GetComponent<WS_RayShoot>()->TargetTag = {"Player"};
    });
    EXPECT_EQ(hp->HP, 75);
    EXPECT_EQ(hpBehind->HP, 100);
    // The near face of a box at z = 10 with half size 0.5 is at 9.5, which is where the ray stops,
    // leaving the box behind it untouched.
    EXPECT_NEAR(shot->GetComponent<WS_RayShoot>()->AimPoint.z, 9.5f, 1e-2);
    Advance(0.6);
    EXPECT_FALSE(WeaponPool::IsOut(*shot));
}

} // namespace
