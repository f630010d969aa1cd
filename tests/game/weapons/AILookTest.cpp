/*
 * Checks how a turret picks, keeps and drops a target, and when it opens fire. The fixture builds
 * a turret at the origin with a chosen number of launchers, and tests then place tagged objects
 * around it and advance time. Choices are read from the turret's target handle, and firing from
 * the shot counts of the launchers collected in the fixture.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "game/weapons/WS_AILook.h"
#include "game/weapons/WS_WeaponController.h"
#include "game/weapons/WS_WeaponLauncher.h"
#include "tests/game/weapons/WeaponSceneFixture.h"

using game::WS_AILook;
using game::WS_WeaponLauncher;

namespace {

struct AILookTest : ::testing::Test, wsscene::WeaponScene {
    std::vector<WS_WeaponLauncher*> launchers;

    // A turret at the origin facing +Z, with `guns` launchers that never run dry.
    WS_AILook* Turret(int guns) {
        engine::GameObject* turret = Object("Turret");
        for (int i = 0; i < guns; ++i) {
            engine::GameObject* gun = Object("Gun" + std::to_string(i));
            auto* launcher = gun->AddComponent<WS_WeaponLauncher>();
            // Endless ammunition keeps an empty launcher from being mistaken for a turret that
            // holds its fire.
            launcher->InfinityAmmo = true;
            launchers.push_back(launcher);
            gun->transform().SetParent(&turret->transform(), false);
        }
        // With no guns there is no controller either, which is the case where the turret's weapon
        // handle stays empty.
        if (guns > 0) turret->AddComponent<game::WS_WeaponController>();
        return turret->AddComponent<WS_AILook>();
    }
    int Shots() const {
        int n = 0;
        for (const WS_WeaponLauncher* l : launchers) n += l->ShotsFired();
        return n;
    }
    static engine::GameObject* Target(const char* name, glm::vec3 at, const char* tag = "Enemy") {
        engine::GameObject* o = Object(name, at);
        o->SetTag(tag);
        return o;
    }
};

TEST_F(AILookTest, TurnsTowardATargetBehindBeforeTheFirstShot) {
    WS_AILook* turret = Turret(3);
    engine::GameObject* target = Target("Behind", {0, 0, -20});
    Frame();
    Frame();
    ASSERT_EQ(turret->target.get(), target);
    // The test does not rely on which launcher is picked, just that the index is valid for three
    // of them.
    EXPECT_GE(turret->indexWeapon, 0);
    EXPECT_LT(turret->indexWeapon, 3);
    EXPECT_EQ(Shots(), 0);
    // Facing away, the first shot waits until the turret has turned within the cone.
    int firstShotFrame = -1;
    for (int i = 0; i < 120 && firstShotFrame < 0; ++i) {
        Frame();
        if (Shots() > 0) firstShotFrame = i;
    }
    // Frames 0 to 5 must pass without a shot. A turret that never fires leaves -1 and fails here
    // as well.
    ASSERT_GT(firstShotFrame, 5);
    const glm::vec3 toTarget = glm::normalize(target->transform().position() - turret->transform().position());
    // A dot product of 0.9 is an angle of about 26 degrees; at the start it was -1, directly away
    // from the target.
    EXPECT_GT(glm::dot(toTarget, turret->transform().forward()), 0.9f);
    // Only the chosen launcher fires.
    EXPECT_EQ(launchers[static_cast<size_t>(turret->indexWeapon)]->ShotsFired(), Shots());
}

TEST_F(AILookTest, KeepsItsTargetForThreeSecondsThenTakesTheNearest) {
    WS_AILook* turret = Turret(1);
    engine::GameObject* far = Target("Far", {0, 0, 50});
    Frame();
    ASSERT_EQ(turret->target.get(), far);
    // Added after the far one was chosen, so it tests whether a nearer object can take over early.
    engine::GameObject* near = Target("Near", {0, 0, 5});
    Advance(2.9);
    EXPECT_EQ(turret->target.get(), far);
    Advance(0.2);  // past 3 s the target is dropped and the nearest is chosen
    EXPECT_EQ(turret->target.get(), near);
}

TEST_F(AILookTest, ChoosesWithinDistanceAndALaterTagReplacesAnEarlierChoice) {
    WS_AILook* turret = Turret(1);
    turret->Distance = 30;
    turret->TargetTag = {"Enemy", "Player"};
    // At 40 units it lies beyond the Distance of 30, so the turret finds nothing although the tag
    // matches.
    Target("OutOfRange", {0, 0, 40});
    Frame();
    EXPECT_FALSE(turret->target);
    Target("Enemy", {0, 0, 10});
    engine::GameObject* player = Target("Player", {0, 0, 20}, "Player");
    Frame();
    EXPECT_EQ(turret->target.get(), player) << (turret->target ? turret->target->name() : "none");  // farther, but its tag comes later
}

TEST_F(AILookTest, WithoutAWeaponControllerItTurnsButNeverFires) {
    WS_AILook* turret = Turret(0);
    engine::GameObject* target = Target("Side", {20, 0, 0});
    Advance(2);
    EXPECT_FALSE(turret->weapon);
    EXPECT_EQ(turret->target.get(), target);
    // The target starts at a right angle to the turret, a dot product of 0; above 0.99 means
    // within about 8 degrees.
    EXPECT_GT(glm::dot(turret->transform().forward(), glm::vec3(1, 0, 0)), 0.99f);
}

TEST_F(AILookTest, ADestroyedTargetIsReplacedOnTheNextFrame) {
    WS_AILook* turret = Turret(1);
    engine::GameObject* first = Target("First", {0, 0, 5});
    engine::GameObject* second = Target("Second", {0, 0, 8});
    Frame();
    ASSERT_EQ(turret->target.get(), first);
    engine::Destroy(first);
    // Destruction takes effect at the end of a frame, so one frame removes the target and the next
    // lets the turret choose again.
    Frame();
    Frame();
    EXPECT_EQ(turret->target.get(), second);
}

} // namespace
