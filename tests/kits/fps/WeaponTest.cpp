// Firing, ammunition, reloading, zoom and weapon cycling through the player's input.
#include <gtest/gtest.h>

#include "kits/fps/ShellEjector.h"
#include "tests/kits/fps/FpsTestScene.h"

using namespace fps_test;

namespace {

// Records the weapon's calls, like the game's visible-ammunition component.
class EjectorLog : public Component, public kits::ShellEjector {
public:
    std::vector<std::string> calls;
    // Entries read "left/reserve" with the fired round already taken off: a magazine of 3 with 4
    // in reserve logs "shot 2/4" for its first shot.
    void OnShot(int left, int reserve) override {
        calls.push_back("shot " + std::to_string(left) + "/" + std::to_string(reserve));
    }
    void OnReloadStart() override { calls.push_back("reload start"); }
    void OnReloadEnd() override { calls.push_back("reload end"); }
};

class WeaponTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTypes();
        Floor();
        rig = MakePlayer();
        guns = AddWeapons(rig, {"MP5"});
        gun = guns[0];
        gun->fireRate = 0.1f;
        gun->automatic = true;
        Step(engine, 2);
    }
    // Holds the trigger for that many frames (pressed on the first).
    void Pull(int frames) {
        // frames must be at least 1, because the press is cleared only after a step has run.
        rig.input->firePressed = true;
        rig.input->fire = true;
        for (int i = 0; i < frames; ++i) {
            Step(engine, 1);
            // Dropping the press after the first step leaves the trigger merely held for the other
            // frames. A non-automatic gun depends on this difference to fire once per pull.
            rig.input->firePressed = false;
        }
        // No frame runs after the release, so the weapon first sees it in the caller's next step.
        rig.input->fire = false;
    }
    Engine engine;
    PlayerRig rig;
    std::vector<kits::WeaponBehavior*> guns;
    kits::WeaponBehavior* gun = nullptr;
};

// The damage receiver sits on the parent while the colliders and hit zones are on child boxes, so
// a hit has to climb from the struck box to the soldier. The zone's multiplier scales the damage
// on the way: 20 x 2.5 = 50 for the head and 20 x 0.6 = 12 for the legs.
TEST_F(WeaponTest, RayHitsGoThroughHitZonesWithTheirMultipliers) {
    GameObject* soldier = GameObject::Create("Soldier");
    auto* health = soldier->AddComponent<Target>();
    struct Zone {
        const char* name;
        float y;
        float multiplier;
    };
    // Both zones stand at the same height, so one level shot reaches either and the multiplier is
    // what differs.
    const Zone zones[] = {{"Head", 1.68f, 2.5f}, {"Legs", 1.68f, 0.6f}};
    gun->damage = 20.0f;
    gun->automatic = false;
    for (const Zone& z : zones) {
        SCOPED_TRACE(z.name);
        GameObject* part = Box(z.name, {0, z.y, 6}, {0.5f, 0.5f, 0.5f});
        part->transform().SetParent(&soldier->transform());
        part->AddComponent<kits::HitZone>()->multiplier = z.multiplier;
        Step(engine, 1);
        health->hits.clear();
        Pull(1);
        ASSERT_EQ(health->hits.size(), 1u);
        EXPECT_FLOAT_EQ(health->hits[0].amount, 20.0f * z.multiplier);
        EXPECT_EQ(health->hits[0].attacker.get(), rig.body);
        EXPECT_EQ(health->hits[0].kind, kits::DamageKind::Bullet);
        Destroy(part);
        // Ten frames are 0.2 s, longer than the 0.1 s fire interval, so the next zone's shot is
        // not held back by the rate.
        Step(engine, 10);
    }
}

// The hull has the collider and its parent has the receiver, so the message has to reach the
// parent. Comparing the whole list also proves a single delivery: one entry of 30 x 0.5 = 15.
TEST_F(WeaponTest, ObjectsThatOnlyAnswerTheMessageTakeHalfTheDamage) {
    GameObject* truck = GameObject::Create("Truck");
    auto* vehicle = truck->AddComponent<MessageTarget>();
    GameObject* hull = Box("Hull", {0, 1.5f, 8}, {3, 2, 3});
    hull->transform().SetParent(&truck->transform());
    gun->damage = 30.0f;
    Step(engine, 1);
    Pull(1);
    EXPECT_EQ(vehicle->received, std::vector<float>{15.0f});
}

TEST_F(WeaponTest, ShotsPushRigidBodiesAlongTheRay) {
    GameObject* crate = Box("Crate", {0, 1.68f, 5}, {0.6f, 0.6f, 0.6f});
    auto* body = crate->AddComponent<Rigidbody>();
    // Without gravity the crate stays at the height of the shot until it is hit.
    body->SetUseGravity(false);
    gun->force = 3.0f;
    Step(engine, 1);
    Pull(1);
    Step(engine, 2);
    EXPECT_GT(body->velocity().z, 1.0f);
    EXPECT_NEAR(body->velocity().x, 0.0f, 0.5f);
}

TEST_F(WeaponTest, FireRateLimitsHeldAndRepeatedTriggers) {
    GameObject* wall = Box("Wall", {0, 1.5f, 10}, {10, 3, 1});
    (void)wall;
    // A magazine of 100 keeps reloads out of the count.
    gun->bulletsPerClip = gun->bulletsLeft = 100;
    Pull(50);  // one second held at ten rounds a second
    // Shots at 0, 0.1 and so on to 0.9 s make ten; the upper bound of eleven allows for one more
    // at the edge of the second.
    EXPECT_GE(gun->shotsFired(), 10);
    EXPECT_LE(gun->shotsFired(), 11);
    EXPECT_EQ(gun->bulletsLeft, 100 - gun->shotsFired());

    // A pistol fires once per pull, however long it is held...
    gun->automatic = false;
    const int before = gun->shotsFired();
    Pull(50);
    EXPECT_EQ(gun->shotsFired(), before + 1);
    // ...but auto-fire keeps it going at its rate.
    rig.input->fireHold = true;
    // The trigger was released when Pull returned, so the shots in this second come from fireHold
    // alone. The extra 1 taken off below is the single pistol shot from the long pull.
    StepSeconds(engine, 1.0);
    rig.input->fireHold = false;
    EXPECT_GE(gun->shotsFired() - before - 1, 9);
    EXPECT_LE(gun->shotsFired() - before - 1, 11);
}

// Follows the ammunition through two reloads. The first moves 3 rounds from a reserve of 4,
// leaving 1; the second finds 2 in the magazine and takes the last round, leaving 0. After that an
// empty magazine stays empty.
TEST_F(WeaponTest, MagazineEmptiesReloadsFromTheReserveAndClicksWhenDry) {
    auto* log = gun->gameObject().AddComponent<EjectorLog>();
    gun->bulletsPerClip = 3;
    gun->bulletsLeft = 3;
    gun->ammo = 4;
    gun->reloadTime = 1.0f;
    // 0.4 s of trigger covers the three shots in roughly the first 0.2 s and leaves the trigger
    // held on an empty magazine, which starts the reload.
    Pull(20);
    EXPECT_EQ(gun->bulletsLeft, 0);
    EXPECT_EQ(gun->shotsFired(), 3);
    // The next pull on an empty magazine reloads; nothing fires meanwhile.
    EXPECT_TRUE(gun->isReloading());
    StepSeconds(engine, 0.5);
    // This pull ends about 0.7 s into the 1 s reload, so the unchanged shot count shows that a
    // reload blocks firing. The 0.6 s that follow carry it past the end.
    Pull(5);
    EXPECT_EQ(gun->shotsFired(), 3);
    StepSeconds(engine, 0.6);
    EXPECT_FALSE(gun->isReloading());
    EXPECT_EQ(gun->bulletsLeft, 3);
    EXPECT_EQ(gun->ammo, 1);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"shot 2/4", "shot 1/4", "shot 0/4", "reload start",
                                                    "reload end"}));

    // A manual reload tops up with what is left; then the gun runs dry and clicks.
    Pull(2);
    // The two-frame pull lasts 0.04 s, less than the fire interval, so it spent one round and the
    // magazine now holds 2.
    rig.input->reload = true;
    Step(engine, 1);
    rig.input->reload = false;
    StepSeconds(engine, 1.2);
    EXPECT_EQ(gun->bulletsLeft, 3);
    EXPECT_EQ(gun->ammo, 0);
    Pull(30);
    EXPECT_EQ(gun->bulletsLeft, 0);
    EXPECT_FALSE(gun->isReloading());
    // Waiting past the fire interval matters here: Fire should answer for the missing rounds and
    // not for a shot that came too soon.
    StepSeconds(engine, 0.5);
    const glm::vec3 eye = rig.camera->transform().position();
    // Calling Fire directly bypasses the input and gives access to its result.
    EXPECT_EQ(gun->Fire(eye, {0, 0, 1}, false, rig.body), kits::WeaponBehavior::FireResult::Empty);
}

TEST_F(WeaponTest, ZoomEasesTheFieldOfViewAndBack) {
    gun->zoomFov = 30.0f;
    const float normal = rig.camera->fieldOfView;
    rig.input->zoom = true;
    StepSeconds(engine, 1.0);
    EXPECT_NEAR(rig.camera->fieldOfView, 30.0f, 0.1f);
    EXPECT_TRUE(rig.weapons->isZoomed());
    rig.input->zoom = false;
    Step(engine, 1);
    // One frame after release the view has to lie strictly between the two values; a snap back to
    // normal would fail the second check.
    EXPECT_GT(rig.camera->fieldOfView, 30.0f);
    EXPECT_LT(rig.camera->fieldOfView, normal);
    StepSeconds(engine, 1.0);
    EXPECT_NEAR(rig.camera->fieldOfView, normal, 0.1f);
}

// A launched rocket is an object of its own in the scene, so the test looks for it by name just
// after the shot and again once it has had time to reach the wall.
TEST_F(WeaponTest, RocketsExplodeOnImpact) {
    GameObject* launcherObj = GameObject::Create("RPG");
    launcherObj->transform().SetParent(&rig.hands->transform(), false);
    auto* launcher = launcherObj->AddComponent<kits::WeaponBehavior>();
    launcher->kind = kits::WeaponKind::Rocket;
    launcher->bulletsPerClip = launcher->bulletsLeft = 1;
    launcher->ammo = 0;
    // With no draw time the launcher can fire right after being selected.
    launcher->drawTime = 0.0f;
    launcher->explosion.damage = 100.0f;
    launcher->explosion.radius = 4.0f;
    // The launcher has to be in the list before it can be selected by name.
    rig.weapons->weapons.emplace_back(launcherObj);
    rig.weapons->SelectWeaponByName("RPG");

    Box("Wall", {0, 1.5f, 12}, {10, 3, 1});
    // This box stands beside the line of flight, about 2.2 m from where the rocket meets the
    // wall's face at z = 11.5. That is inside the 4 m radius but off centre, so its damage must
    // fall between 0 and 100.
    GameObject* near = Box("NearWall", {2, 1.0f, 11}, {0.5f, 0.5f, 0.5f});
    auto* victim = near->AddComponent<Target>();
    Step(engine, 1);
    Pull(1);
    EXPECT_EQ(launcher->bulletsLeft, 0);
    EXPECT_TRUE(GameObject::Find("Rocket"));
    StepSeconds(engine, 1.0);
    EXPECT_FALSE(GameObject::Find("Rocket"));
    ASSERT_EQ(victim->hits.size(), 1u);
    EXPECT_EQ(victim->hits[0].kind, kits::DamageKind::Explosion);
    EXPECT_GT(victim->hits[0].amount, 0.0f);
    EXPECT_LT(victim->hits[0].amount, 100.0f);
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 100.0f);  // far from the blast
}

TEST(WeaponCycling, NextWeaponVisitsOwnedWeaponsOnlyAndWraps) {
    Engine engine;
    RegisterTypes();
    Floor();
    PlayerRig rig = MakePlayer();
    auto list = AddWeapons(rig, {"!Unarmed", "Monster Axe", "Desert Eagle", "MP5"});
    list[0]->owned = false;
    list[2]->owned = false;
    // The starting weapon is set before the first frame, which is when it gets shown.
    rig.weapons->firstWeapon = 1;
    Step(engine, 1);
    // Joins the names of all active weapons, so a weapon left visible beside the selected one
    // fails the comparison too.
    auto shown = [&] {
        std::string s;
        for (auto* w : list)
            if (w->gameObject().activeSelf()) s += w->gameObject().name() + ";";
        return s;
    };
    EXPECT_EQ(rig.weapons->currentWeapon, 1);
    EXPECT_EQ(shown(), "Monster Axe;");
    // From index 1 the search skips unowned 2 and lands on 3, then wraps past unowned 0 back to 1,
    // then goes to 3 again.
    const char* expected[] = {"MP5;", "Monster Axe;", "MP5;"};
    for (const char* e : expected) {
        rig.input->nextWeapon = true;
        Step(engine, 1);
        rig.input->nextWeapon = false;
        EXPECT_EQ(shown(), e);
    }
    // Selecting by index shows exactly that weapon; a bad index changes nothing.
    rig.weapons->SelectWeapon(2);
    // The Desert Eagle is not owned, yet selecting it by index works: ownership limits cycling,
    // not direct selection.
    EXPECT_EQ(shown(), "Desert Eagle;");
    rig.weapons->SelectWeapon(9);
    EXPECT_EQ(rig.weapons->currentWeapon, 2);
    EXPECT_EQ(shown(), "Desert Eagle;");
    EXPECT_EQ(rig.weapons->IndexOf("MP5"), 3);
    EXPECT_EQ(rig.weapons->IndexOf("RPG"), -1);
}

// One trigger pull gives six separate hits, and each carries the full 8 damage; the damage is not
// shared out between pellets.
TEST_F(WeaponTest, ShotgunPelletsScatterAndEachOneHits) {
    GameObject* wall = Box("Wall", {0, 1.68f, 10}, {20, 20, 1});
    auto* target = wall->AddComponent<Target>();
    gun->pellets = 6;
    gun->spread = 5.0f;
    gun->damage = 8.0f;
    Step(engine, 1);
    Pull(1);
    ASSERT_EQ(target->hits.size(), 6u);
    float widest = 0.0f;
    for (const auto& h : target->hits) {
        EXPECT_FLOAT_EQ(h.amount, 8.0f);
        const float off = glm::length(glm::vec2(h.point.x, h.point.y - 1.68f));
        // The spread is the largest angle off the centre line. At 10 m, 5 degrees allow about 0.87
        // m, plus a small margin.
        EXPECT_LE(off, std::tan(glm::radians(5.0f)) * 10.0f + 0.05f);
        widest = std::max(widest, off);
    }
    EXPECT_GT(widest, 0.05f);  // not all down the middle
}

TEST_F(WeaponTest, MeleeReachesOnlyAsFarAsItsRange) {
    gun->kind = kits::WeaponKind::Melee;
    gun->range = 2.0f;
    gun->automatic = false;
    gun->bulletsLeft = 0;  // a blade needs no rounds
    gun->ammo = 0;
    const struct {
        float distance;
        bool hit;
    } cases[] = {{1.5f, true}, {3.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        // The box is 0.5 deep, so adding 0.25 to its centre puts the near face exactly at the
        // tested distance: 1.5 m is within the 2 m range and 3 m is beyond it.
        GameObject* dummy = Box("Dummy", {0, 1.68f, c.distance + 0.25f}, {0.5f, 0.5f, 0.5f});
        auto* target = dummy->AddComponent<Target>();
        Step(engine, 1);
        Pull(1);
        EXPECT_EQ(target->hits.size(), c.hit ? 1u : 0u);
        if (c.hit) {
            EXPECT_EQ(target->hits[0].kind, kits::DamageKind::Melee);
        }
        Destroy(dummy);
        // Lets the fire interval pass, so a miss in the next case comes from distance and not from
        // the rate.
        StepSeconds(engine, 0.5);
    }
}

TEST_F(WeaponTest, NothingFiresWhileThePlayerIsDeadOrRestarting) {
    GameObject* wall = Box("Wall", {0, 1.68f, 10}, {20, 20, 1});
    auto* target = wall->AddComponent<Target>();
    rig.player->restarting = true;
    Pull(10);
    // Cleared before the player dies, so the second pull tests death alone.
    rig.player->restarting = false;
    rig.player->SetHitPoints(0);
    Pull(10);
    EXPECT_TRUE(target->hits.empty());
    // The wall would also stay unhit if shots went astray; the count shows that no shot was made
    // at all.
    EXPECT_EQ(gun->shotsFired(), 0);
}

} // namespace
