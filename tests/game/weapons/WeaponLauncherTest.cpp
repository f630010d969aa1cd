/*
 * Tests the weapon launcher and the controller that chooses between launchers. Time decides most
 * outcomes: a case advances the clock, calls Shoot or lets the launcher update itself, and then
 * reads its counters, ammunition, target or drawn GUI commands. Reloading, locking and drawing
 * need OnActive, while Shoot also works on an inactive launcher. The controller sets OnActive on
 * its launchers, and the cases without a controller set it by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/gui/GuiRecorder.h"
#include "engine/time/Time.h"
#include "game/weapons/WS_WeaponController.h"
#include "game/weapons/WS_WeaponLauncher.h"
#include "kits/pool/PoolManager.h"
#include "tests/game/weapons/WeaponSystemFixture.h"

using game::WS_WeaponController;
using game::WS_WeaponLauncher;

namespace {

struct WeaponLauncherTest : ::testing::Test, wsys::WeaponSystem {
    // The pool manager may not exist yet, in which case nothing has been spawned from it.
    static int Spawned(const char* path) {
        kits::PoolManager* pool = kits::PoolManager::Instance();
        return pool ? pool->SpawnedCount(path) : 0;
    }
};

TEST_F(WeaponLauncherTest, AHeldTriggerFiresAboutEveryTwoFireRates) {
    WS_WeaponLauncher* gun = Launcher("Shots/Slug");
    gun->InfinityAmmo = true;
    std::vector<double> shotTimes;
    for (int i = 0; i < 120; ++i) {
        Frame();
        const int before = gun->ShotsFired();
        // Called in every frame like a held trigger. Most calls do nothing, so a shot is
        // recognised by the counter going up.
        gun->Shoot();
        if (gun->ShotsFired() > before) shotTimes.push_back(engine::Time::time());
    }
    // Two seconds of a held trigger at FireRate 0.1: one shot per 0.2 s and a bit.
    ASSERT_GE(shotTimes.size(), 8u);
    EXPECT_LE(shotTimes.size(), 10u);
    // The gap has to exceed 0.2 s, which is 12 frames, so a shot comes about every 13th frame: 120
    // / 13 gives roughly nine shots, within the 8 to 10 allowed.
    for (size_t i = 1; i < shotTimes.size(); ++i) EXPECT_GT(shotTimes[i] - shotTimes[i - 1], 0.2 - 1e-6);
    EXPECT_EQ(gun->ProjectilesSpawned(), static_cast<int>(shotTimes.size()));
}

TEST_F(WeaponLauncherTest, MuzzlePointsTakeTurnsAndEachShotSpawnsNumBullet) {
    WS_WeaponLauncher* gun = Launcher("Shots/Slug");
    gun->NumBullet = 2;
    gun->Ammo = 10;
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* point = Object("Muzzle" + std::to_string(i), {static_cast<float>(i), 0, 1});
        point->transform().SetParent(&gun->transform(), true);
        gun->MissileOuter.emplace_back(point);
    }
    std::vector<int> order;
    for (int shot = 0; shot < 4; ++shot) {
        // Longer than the pause of about 0.2 s between shots, so the Shoot that follows is not
        // held back by the fire rate. Many cases below use the same step.
        Advance(0.25);
        gun->Shoot();
        order.push_back(gun->LastOuter());
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0}));
    // Four shots of two projectiles each make 8, yet the ammunition drops only from 10 to 6: a
    // shot costs one round however many projectiles it releases.
    EXPECT_EQ(gun->ProjectilesSpawned(), 8);
    EXPECT_EQ(gun->Ammo, 6);
    // LastOuter names the point just used, currentOuter the one that comes next. After 0, 1, 2, 0
    // that is 1.
    EXPECT_EQ(gun->currentOuter, 1);
}

TEST_F(WeaponLauncherTest, SpreadZeroFiresExactlyAlongTheForwardAxis) {
    WS_WeaponLauncher* gun = Launcher("Shots/Slug");
    gun->Spread = 0.0f;
    // Turned away from the default direction, so a shot fired along the world's z axis would be
    // noticed.
    gun->transform().SetEulerAngles({0, 90, 0});
    Advance(0.2);
    gun->Shoot();
    ASSERT_EQ(gun->ShotsFired(), 1);
    const glm::vec3 d = gun->LastShotDirection();
    const glm::vec3 f = gun->transform().forward();
    EXPECT_FLOAT_EQ(d.x, f.x);
    EXPECT_FLOAT_EQ(d.y, f.y);
    EXPECT_FLOAT_EQ(d.z, f.z);
    // With the default spread each axis deviates by at most 1/100.
    gun->Spread = 1.0f;
    for (int i = 0; i < 20; ++i) {
        Advance(0.25);
        gun->Shoot();
        const glm::vec3 off = gun->LastShotDirection() - f;
        EXPECT_LE(std::abs(off.x), 0.01f + 1e-6f);
        EXPECT_LE(std::abs(off.y), 0.01f + 1e-6f);
        EXPECT_LE(std::abs(off.z), 0.01f + 1e-6f);
    }
}

TEST_F(WeaponLauncherTest, AnInactiveLauncherFiresItsTenRoundsAndThenNeverAgain) {
    WS_WeaponLauncher* gun = Launcher("Shots/Slug");
    // Thirty tries against ten rounds. An inactive launcher does not start a reload when it runs
    // dry, so the remaining twenty do nothing.
    for (int i = 0; i < 30; ++i) {
        Advance(0.25);
        gun->Shoot();
    }
    EXPECT_EQ(gun->ShotsFired(), 10);
    EXPECT_EQ(gun->Ammo, 0);
    EXPECT_FALSE(gun->Reloading);
}

TEST_F(WeaponLauncherTest, AnActiveLauncherReloadsOverReloadTime) {
    WS_WeaponLauncher* gun = Launcher("Shots/Slug");
    gun->OnActive = true;
    gun->Ammo = 0;
    // Differs from the usual ten rounds, so the refill is seen to come from AmmoMax.
    gun->AmmoMax = 7;
    gun->ReloadTime = 1.0f;
    Frame();
    ASSERT_TRUE(gun->Reloading);
    // Higher than any valid reading, so the first one always passes the "not rising" check.
    float last = 2.0f;
    bool fell = true;
    // The reload should end after about one second; the time limit keeps a reload that never
    // finishes from hanging the test.
    while (gun->Reloading && engine::Time::time() < 3.0) {
        Frame();
        // Asked again because the reload may have ended in this very frame, and then the value no
        // longer belongs to the countdown.
        if (gun->Reloading) {
            fell = fell && gun->ReloadingProcess <= last && gun->ReloadingProcess >= 0.0f && gun->ReloadingProcess <= 1.0f;
            last = gun->ReloadingProcess;
        }
    }
    EXPECT_TRUE(fell);
    // One frame takes 1/60, about 0.017, off the countdown, so its last reading must already be
    // close to zero.
    EXPECT_LT(last, 0.05f);
    EXPECT_FALSE(gun->Reloading);
    EXPECT_EQ(gun->Ammo, 7);
    const double reloadedAt = engine::Time::time();
    // reloadTimeTemp holds the moment the reload began. The end is noticed on a frame, so it may
    // come up to one frame late.
    EXPECT_NEAR(reloadedAt - gun->reloadTimeTemp, 1.0, 1.0 / 60 + 1e-6);
    // The counter goes down one per shot from the full magazine.
    Advance(0.25);
    gun->Shoot();
    EXPECT_EQ(gun->Ammo, 6);
}

TEST_F(WeaponLauncherTest, InfiniteAmmunitionNeverRunsDry) {
    WS_WeaponLauncher* gun = Launcher("Shots/Slug");
    gun->InfinityAmmo = true;
    gun->OnActive = true;  // it starts a reload after every shot and still fires
    gun->Ammo = 0;
    for (int i = 0; i < 40; ++i) {
        Advance(0.25);
        gun->Shoot();
    }
    EXPECT_EQ(gun->ShotsFired(), 40);
    // Still 0 after forty shots: an infinite launcher needs no rounds and does not count below
    // zero.
    EXPECT_EQ(gun->Ammo, 0);
}

TEST_F(WeaponLauncherTest, WithoutAProjectileShotsStillSpendAmmunition) {
    // No projectile is given. Firing and spawning are counted apart, so the shot is paid for
    // although nothing leaves the muzzle.
    WS_WeaponLauncher* gun = Launcher();
    Advance(0.25);
    gun->Shoot();
    EXPECT_EQ(gun->ShotsFired(), 1);
    EXPECT_EQ(gun->ProjectilesSpawned(), 0);
    EXPECT_EQ(gun->Ammo, 9);
}

TEST_F(WeaponLauncherTest, ALauncherWithAFireRateOfZeroOrBelowStaysSilent) {
    for (float rate : {0.0f, -1.0f}) {
        WS_WeaponLauncher* gun = Launcher("Shots/Slug");
        gun->FireRate = rate;
        gun->InfinityAmmo = true;
        // Half a second of held trigger, enough for two shots at the usual fire rate.
        for (int i = 0; i < 30; ++i) {
            Frame();
            gun->Shoot();
        }
        EXPECT_EQ(gun->ShotsFired(), 0) << rate;
        EXPECT_EQ(gun->ProjectilesSpawned(), 0) << rate;
    }
}

TEST_F(WeaponLauncherTest, PooledShotsAreReusedOnceTheyExpire) {
    WS_WeaponLauncher* gun = Launcher("Shots/Slug");  // a slug lives 2 s
    gun->InfinityAmmo = true;
    // Five seconds of firing, well beyond the 2 s a slug lives, so the pool is already reusing
    // slugs when the counts are taken.
    for (int i = 0; i < 20; ++i) {
        Advance(0.25);
        gun->Shoot();
    }
    const size_t objects = engine->ObjectCount();
    kits::PoolManager* pool = kits::PoolManager::Instance();
    ASSERT_NE(pool, nullptr);
    // Slugs in flight plus slugs waiting are all the pool has made. If reuse works, this sum stays
    // the same however long the gun fires.
    const int made = pool->SpawnedCount("Shots/Slug") + pool->ReadyCount("Shots/Slug");
    // One shot per 0.25 s and a life of 2 s keep 8 slugs in flight, plus one that is just about to
    // expire.
    EXPECT_LE(Spawned("Shots/Slug"), 9);
    for (int i = 0; i < 40; ++i) {
        Advance(0.25);
        gun->Shoot();
    }
    EXPECT_EQ(engine->ObjectCount(), objects);
    EXPECT_EQ(pool->SpawnedCount("Shots/Slug") + pool->ReadyCount("Shots/Slug"), made);
    // 20 + 40 shots; a reused slug counts as a projectile again.
    EXPECT_EQ(gun->ProjectilesSpawned(), 60);
}

// --- Lock-on ---------------------------------------------------------------------

struct LockCase {
    float distance;
    bool locks;
};

class LockDistanceTest : public WeaponLauncherTest, public ::testing::WithParamInterface<LockCase> {};

// The limit of 200 is exclusive: 199 locks and 200 does not. Locking takes 2 s, so there is no
// target at 1.9 s and there may be one at 2.1 s.
TEST_P(LockDistanceTest, ATargetInFrontIsLockedOnlyInsideDistanceLockAfterTimeToLock) {
    WS_WeaponLauncher* gun = Launcher("Shots/Slug");
    gun->OnActive = true;
    gun->Seeker = true;
    engine::GameObject* tank = Object("Tank", {0, 0, GetParam().distance}, "Enemy");
    Advance(1.9);
    EXPECT_FALSE(gun->target) << "locked before the lock time ran";
    Advance(0.2);
    // Compares two yes/no answers, so the same line covers the far case, where the target must
    // still be empty.
    EXPECT_EQ(gun->target.get() == tank, GetParam().locks);
}

INSTANTIATE_TEST_SUITE_P(Distances, LockDistanceTest, ::testing::Values(LockCase{199.0f, true}, LockCase{200.0f, false}),
                         [](const ::testing::TestParamInfo<LockCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // distance is cut to a whole number: "At199" and "At200".
                             return "At" + std::to_string(static_cast<int>(info.param.distance));
                         });

TEST_F(WeaponLauncherTest, ALockIsLostOutOfTheConeAndTheTimerRestarts) {
    WS_WeaponLauncher* gun = Launcher("Shots/Slug");
    gun->OnActive = true;
    gun->Seeker = true;
    engine::GameObject* tank = Object("Tank", {0, 0, 50}, "Enemy");
    Advance(2.2);
    ASSERT_EQ(gun->target.get(), tank);
    // Out of the cone: dropped, and the lock timer counts from now.
    tank->transform().SetPosition({50, 0, 0});
    Frame();
    EXPECT_FALSE(gun->target);
    const float droppedAt = gun->timetolockcount;
    // The count stores the clock time of the restart, not a running duration.
    EXPECT_NEAR(droppedAt, engine::Time::time(), 1e-3);
    tank->transform().SetPosition({0, 0, 50});
    // Back in front for 1.5 s, which is short of the 2 s. The old lock earns no credit; with 0.7 s
    // more, 2.2 s have passed and the tank is locked again.
    Advance(1.5);
    EXPECT_FALSE(gun->target) << "re-locked before TimeToLock since the drop";
    Advance(0.7);
    EXPECT_EQ(gun->target.get(), tank);
}

TEST_F(WeaponLauncherTest, ATargetOnTheConeLimitIsTakenAndDroppedInTheSameFrame) {
    WS_WeaponLauncher* gun = Launcher("Shots/Slug");
    gun->OnActive = true;
    gun->Seeker = true;
    gun->AimDirection = 0.0f;  // a target straight to the side sits exactly on the limit
    // The direction to this target is at a right angle to the gun's forward axis, so their dot
    // product is 0, equal to AimDirection. Equality is enough to take the lock and also enough to
    // lose it.
    Object("Edge", {100, 0, 0}, "Enemy");
    Advance(2.5);
    EXPECT_FALSE(gun->target);
    EXPECT_GT(gun->timetolockcount, 2.0f) << "the lock was taken and dropped, restarting the timer";
}

TEST_F(WeaponLauncherTest, TheLockedLabelReadsNameWholeDistanceAndMetres) {
    WS_WeaponLauncher* gun = Launcher();
    engine::GameObject* tank = Object("Tank", {0, 0, 120.7f}, "Enemy");
    // The distance is cut, not rounded: 120.7 reads 120, where rounding would give 121.
    EXPECT_EQ(gun->LockLabel(*tank), "Tank 120m.");
}

TEST_F(WeaponLauncherTest, RayAimingFollowsWhatTheForwardRayHits) {
    WS_WeaponLauncher* gun = Launcher("Shots/Slug");
    gun->OnActive = true;
    gun->MaxAimRange = 100;
    Frames(3);
    EXPECT_FALSE(gun->AimObject);
    // With nothing in the way, the aim point lies at the full MaxAimRange along the forward axis.
    EXPECT_NEAR(gun->AimPoint.z, 100.0f, 1e-3);
    engine::GameObject* wall = Box("Wall", {0, 0, 30});
    Frames(3);
    EXPECT_EQ(gun->AimObject.get(), wall);
    // The ray stops at the near face of the box, half a unit before its centre at 30.
    EXPECT_NEAR(gun->AimPoint.z, 29.5f, 1e-2);
}

TEST_F(WeaponLauncherTest, MarkersAndTheCrosshairAreDrawnOnlyWhileActive) {
    engine::GameObject* eye = Object("Eye", {0, 1, -5});
    eye->SetTag("MainCamera");
    eye->AddComponent<engine::Camera>();
    const engine::Sprite locked("locked", "", engine::Color::Red());
    const engine::Sprite candidate("candidate", "", engine::Color::White());
    const engine::Sprite cross("cross", "", engine::Color::White());
    WS_WeaponLauncher* gun = Launcher("Shots/Slug");
    gun->Seeker = true;
    gun->ShowCrosshair = true;
    gun->TargetLockedTexture = &locked;
    gun->TargetLockOnTexture = &candidate;
    gun->CrosshairTexture = &cross;
    engine::GameObject* tank = Object("Tank", {0, 0, 120.7f}, "Enemy");
    // Counts the commands that show the given sprite or carry the given label. A null argument
    // switches off its half of the test.
    auto count = [&](const engine::Sprite* sprite, const char* label) {
        int n = 0;
        for (const engine::GuiCommand& c : engine->services().gui.Commands())
            n += (sprite && c.sprite == sprite) || (label && c.kind == engine::GuiCommand::Kind::Label && c.text == label);
        return n;
    };
    // Longer than the 2 s a lock takes, so being inactive is the only thing that keeps the markers
    // away.
    Advance(2.5);
    EXPECT_EQ(count(&locked, nullptr) + count(&candidate, nullptr) + count(&cross, nullptr), 0) << "inactive draws nothing";
    gun->OnActive = true;
    Advance(2.5);
    ASSERT_EQ(gun->target.get(), tank);
    EXPECT_EQ(count(&locked, nullptr), 1);
    // A locked tank keeps its candidate marker as well, so both sprites are drawn for the same
    // target.
    EXPECT_EQ(count(&candidate, nullptr), 1);
    EXPECT_EQ(count(&cross, nullptr), 1);
    EXPECT_EQ(count(nullptr, "Tank 120m."), 1);
    // Switches off the target markers only; the crosshair goes on being drawn.
    gun->ShowHUD = false;
    Frame();
    EXPECT_EQ(count(&locked, nullptr) + count(&candidate, nullptr), 0);
    EXPECT_EQ(count(&cross, nullptr), 1);
}

// --- Controller ------------------------------------------------------------------

struct ControllerRig {
    WS_WeaponController* controller = nullptr;
    std::vector<WS_WeaponLauncher*> guns;
};

// The guns become children before the controller is added, and their order under the unit gives
// them their index.
ControllerRig MakeRig(int count) {
    ControllerRig rig;
    engine::GameObject* unit = wsys::WeaponSystem::Object("Unit");
    for (int i = 0; i < count; ++i) {
        engine::GameObject* g = wsys::WeaponSystem::Object("Gun" + std::to_string(i));
        g->transform().SetParent(&unit->transform(), false);
        rig.guns.push_back(g->AddComponent<WS_WeaponLauncher>());
    }
    rig.controller = unit->AddComponent<WS_WeaponController>();
    return rig;
}

TEST_F(WeaponLauncherTest, TheControllerKeepsOnlyTheCurrentLauncherActiveAndWraps) {
    ControllerRig rig = MakeRig(3);
    rig.controller->TargetTag = {"Player"};
    Frame();
    ASSERT_EQ(rig.controller->WeaponLists.size(), 3u);
    EXPECT_TRUE(rig.guns[0]->OnActive);
    EXPECT_FALSE(rig.guns[1]->OnActive);
    // Starting from the last index shows that switching wraps to 0 instead of running on to 3.
    rig.controller->CurrentWeapon = 2;
    rig.controller->SwitchWeapon();
    EXPECT_EQ(rig.controller->CurrentWeapon, 0);
    rig.controller->SwitchWeapon();
    // SwitchWeapon changes the index; the OnActive flags are read only after a frame has let the
    // controller pass the change on.
    Frame();
    EXPECT_EQ(rig.controller->GetCurrentWeapon(), rig.guns[1]);
    EXPECT_TRUE(rig.guns[1]->OnActive);
    EXPECT_FALSE(rig.guns[0]->OnActive);
    EXPECT_FALSE(rig.guns[2]->OnActive);
}

TEST_F(WeaponLauncherTest, TheControllerFiresTheChosenLauncherAndNothingForAnInvalidIndex) {
    ControllerRig rig = MakeRig(2);
    Advance(0.25);
    // Passing an index also makes that launcher the current one, as the invalid indices below show
    // by leaving no current launcher.
    rig.controller->LaunchWeapon(1);
    EXPECT_EQ(rig.guns[1]->ShotsFired(), 1);
    EXPECT_EQ(rig.guns[0]->ShotsFired(), 0);
    for (int bad : {-1, 2, 7}) {
        rig.controller->LaunchWeapon(bad);
        EXPECT_EQ(rig.controller->GetCurrentWeapon(), nullptr);
    }
    EXPECT_EQ(rig.guns[0]->ShotsFired() + rig.guns[1]->ShotsFired(), 1);
    Advance(0.25);
    // The last invalid index is still selected, so a valid one has to be set before the call
    // without an argument can fire.
    rig.controller->CurrentWeapon = 0;
    rig.controller->LaunchWeapon();
    EXPECT_EQ(rig.guns[0]->ShotsFired(), 1);
}

} // namespace
