// Grenade throws and their hook, blasts with falloff and push, explosive barrels.
#include <gtest/gtest.h>

#include "kits/fps/ExplosionDamage.h"
#include "kits/fps/ExplosiveObject.h"
#include "kits/fps/FpsHooks.h"
#include "kits/fps/GrenadeObject.h"
#include "tests/kits/fps/FpsTestScene.h"

using namespace fps_test;

namespace {

// The times set here drive the waits in the tests. Counted from the press, the throw comes after
// 0.5 s, the weapon is back after another 0.4 s, and the grenade goes off 1.0 s after it was
// thrown, at about 1.5 s.
class GrenadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTypes();
        Floor();
        rig = MakePlayer();
        AddWeapons(rig, {"MP5"});
        rig.weapons->pullTime = 0.5f;
        rig.weapons->throwRecoverTime = 0.4f;
        rig.weapons->grenadeFuse = 1.0f;
        kits::FpsHooks hooks;
        hooks.onGrenadeThrown = [this] { ++thrown; };
        kits::FpsHooks::Install(hooks);
        Step(engine, 2);
    }
    void TearDown() override { kits::FpsHooks::Clear(); }
    // Holds the button for one frame, which is enough to begin the pull: the state can be checked
    // as soon as this returns.
    void PressGrenade() {
        rig.input->grenade = true;
        Step(engine, 1);
        rig.input->grenade = false;
    }
    // Gives the object of the current weapon, or null when there is none. During a pull it still
    // gives the gun that was put away, which is how the tests see it switched off.
    GameObject* gunObject() const {
        kits::WeaponBehavior* w = rig.weapons->CurrentWeapon();
        return w ? &w->gameObject() : nullptr;
    }

    Engine engine;
    PlayerRig rig;
    int thrown = 0;
};

TEST_F(GrenadeTest, ACompletedThrowCallsTheHookOnceAndBringsTheWeaponBack) {
    rig.weapons->grenadeCount = 2;
    PressGrenade();
    EXPECT_EQ(rig.weapons->pullGrenadeState, kits::PlayerWeapons::kGrenadePulling);
    EXPECT_FALSE(gunObject()->activeSelf());
    // About 0.32 s after the press the 0.5 s pull is still running, so there is neither a hook
    // call nor a grenade.
    StepSeconds(engine, 0.3);
    EXPECT_EQ(thrown, 0);
    EXPECT_FALSE(GameObject::Find("Grenade"));
    // Now at about 0.62 s, past the throw at 0.5 s but before the recovery ends at 0.9 s, so the
    // state is still the thrown one.
    StepSeconds(engine, 0.3);
    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(rig.weapons->pullGrenadeState, kits::PlayerWeapons::kGrenadeThrown);
    EXPECT_EQ(rig.weapons->grenadeCount, 1);
    GameObject* grenade = GameObject::Find("Grenade");
    ASSERT_TRUE(grenade);
    EXPECT_GT(grenade->GetComponent<Rigidbody>()->velocity().z, 5.0f);  // thrown forward
    StepSeconds(engine, 0.5);
    EXPECT_EQ(rig.weapons->pullGrenadeState, kits::PlayerWeapons::kGrenadeIdle);
    EXPECT_TRUE(gunObject()->activeSelf());
    EXPECT_EQ(thrown, 1);
}

TEST_F(GrenadeTest, AnInterruptedPullThrowsNothing) {
    PressGrenade();
    StepSeconds(engine, 0.2);
    // What the game does on death or before selecting a weapon.
    rig.weapons->StopAllCoroutines();
    rig.weapons->SelectWeapon(0);
    // Twice the pull time, so a throw that outlived the stop would have shown itself by now.
    StepSeconds(engine, 1.0);
    EXPECT_EQ(thrown, 0);
    EXPECT_FALSE(GameObject::Find("Grenade"));
    EXPECT_EQ(rig.weapons->pullGrenadeState, kits::PlayerWeapons::kGrenadeIdle);
    EXPECT_TRUE(gunObject()->activeSelf());
    // The next press throws normally.
    PressGrenade();
    StepSeconds(engine, 0.6);
    EXPECT_EQ(thrown, 1);
}

TEST_F(GrenadeTest, ThrowsOnlyWhenAllowedAndStocked) {
    const struct {
        bool allowed;
        // The rows are throwing switched off, a count of zero, and a dead player with five in
        // stock. The dead row has to stay last, because the loop does not bring the player back to
        // life.
        int count;
        bool dead;
    } refused[] = {{false, -1, false}, {true, 0, false}, {true, 5, true}};
    for (const auto& c : refused) {
        rig.weapons->canThrowGrenade = c.allowed;
        rig.weapons->grenadeCount = c.count;
        if (c.dead) rig.player->SetHitPoints(0);
        PressGrenade();
        StepSeconds(engine, 1.0);
        EXPECT_EQ(rig.weapons->pullGrenadeState, kits::PlayerWeapons::kGrenadeIdle);
    }
    EXPECT_EQ(thrown, 0);
    EXPECT_FALSE(GameObject::Find("Grenade"));
}

TEST_F(GrenadeTest, AThrownGrenadeGoesOffAtTheEndOfItsFuse) {
    rig.weapons->grenadeExplosion.damage = 100.0f;
    rig.weapons->grenadeExplosion.radius = 5.0f;
    // A slow, low throw keeps the grenade close enough to the dummy, 7 m ahead, for a blast of 5 m
    // radius to reach it.
    rig.weapons->throwSpeed = 6.0f;
    rig.weapons->throwUpSpeed = 2.0f;
    GameObject* dummy = Box("Dummy", {0, 0.5f, 7}, {1, 1, 1});
    auto* target = dummy->AddComponent<Target>();
    PressGrenade();
    // The pull plus 0.9 s of the 1.0 s fuse: the grenade is still there and has hurt nobody. The
    // further 0.2 s below takes it past the end.
    StepSeconds(engine, 0.5 + 0.9);
    EXPECT_TRUE(GameObject::Find("Grenade"));
    EXPECT_TRUE(target->hits.empty());
    GameObject* grenade = GameObject::Find("Grenade");
    ASSERT_TRUE(grenade);
    // Copied while the grenade still exists, so the failure message can name the place after the
    // object is gone.
    const glm::vec3 last = grenade->transform().position();
    StepSeconds(engine, 0.2);
    EXPECT_FALSE(GameObject::Find("Grenade"));
    ASSERT_EQ(target->hits.size(), 1u) << "went off at " << last.x << " " << last.y << " " << last.z;
    EXPECT_EQ(target->hits[0].attacker.get(), rig.body);
    EXPECT_EQ(target->hits[0].kind, kits::DamageKind::Explosion);
}

// Blasts are set off directly here, with no player, weapons or hooks in the scene.
class BlastTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTypes();
        Floor();
    }
    Engine engine;
};

TEST_F(BlastTest, DamageFallsOffWithDistanceAndReachesEachReceiverOnce) {
    auto target = [](const char* name, glm::vec3 at) {
        return Box(name, at, {0.5f, 0.5f, 0.5f})->AddComponent<Target>();
    };
    Target* close = target("Close", {2, 1, 0});
    Target* mid = target("Mid", {0, 1, -5});
    Target* outside = target("Outside", {11, 1, 0});
    // A soldier with two hit zones inside the blast: one hit, at its nearest zone.
    GameObject* soldier = GameObject::Create("Soldier");
    // Health sits on the parent and the colliders on its two children, so the blast meets this
    // receiver twice and has to count it once.
    auto* soldierHealth = soldier->AddComponent<Target>();
    for (float x : {-3.0f, -4.0f}) {
        GameObject* zone = Box("Zone", {x, 1, 0}, {0.4f, 0.4f, 0.4f});
        zone->transform().SetParent(&soldier->transform());
        // A doubled hit would be 140; the 70 expected below shows that a blast leaves the zone's
        // multiplier out.
        zone->AddComponent<kits::HitZone>()->multiplier = 2.0f;
    }
    GameObject* truck = Box("Truck", {0, 1, 6}, {1, 1, 1});
    // This component is no DamageReceiver, so the blast reaches it by the ApplyDamage message and
    // counts it under messagesSent.
    auto* vehicle = truck->AddComponent<MessageTarget>();
    Step(engine, 1);

    kits::ExplosionSettings blast;
    blast.damage = 100.0f;
    blast.radius = 10.0f;
    const auto result = kits::ExplosionDamage::Explode(blast, {0, 1, 0}, nullptr);
    EXPECT_EQ(result.receiversHit, 3);
    EXPECT_EQ(result.messagesSent, 1);

    ASSERT_EQ(close->hits.size(), 1u);
    // Damage falls in a straight line with the distance to the box's centre: 100 * (1 - 2 / 10) =
    // 80. Measured to the near face at 1.75 m it would be 82.5. The others follow the same sum: 5
    // m gives 50, the nearer zone at 3 m gives 70, the truck at 6 m gives 40.
    EXPECT_NEAR(close->hits[0].amount, 80.0f, 0.01f);
    EXPECT_EQ(close->hits[0].kind, kits::DamageKind::Explosion);
    ASSERT_EQ(mid->hits.size(), 1u);
    EXPECT_NEAR(mid->hits[0].amount, 50.0f, 0.01f);
    EXPECT_TRUE(outside->hits.empty());
    ASSERT_EQ(soldierHealth->hits.size(), 1u);
    EXPECT_NEAR(soldierHealth->hits[0].amount, 70.0f, 0.01f);
    ASSERT_EQ(vehicle->received.size(), 1u);
    EXPECT_NEAR(vehicle->received[0], 40.0f, 0.01f);
}

TEST_F(BlastTest, BodiesArePushedAwayAndUpwards) {
    struct Case {
        glm::vec3 at;
        glm::vec3 away;
    };
    const Case cases[] = {{{3, 0.5f, 0}, {1, 0, 0}}, {{0, 0.5f, -3}, {0, 0, -1}}};
    for (const Case& c : cases) {
        GameObject* crate = Box("Crate", c.at, {0.5f, 0.5f, 0.5f});
        auto* body = crate->AddComponent<Rigidbody>();
        Step(engine, 1);
        kits::ExplosionSettings blast;
        blast.radius = 8.0f;
        blast.force = 10.0f;
        // Crate and blast centre are at the same height, so a plain outward push would be level;
        // the upward speed checked below depends on this.
        blast.upwardsModifier = 1.0f;
        kits::ExplosionDamage::Explode(blast, {0, 0.5f, 0}, nullptr);
        Step(engine, 1);
        const glm::vec3 v = body->velocity();
        EXPECT_GT(glm::dot(v, c.away), 1.0f);
        EXPECT_GT(v.y, 0.1f);
        // The vector is the outward direction turned a quarter about the vertical, (1, 0, 0)
        // becoming (0, 0, -1), so a value near zero means the crate went straight out and not
        // sideways.
        EXPECT_NEAR(glm::dot(v, glm::vec3(c.away.z, 0, -c.away.x)), 0.0f, 0.2f);
        Destroy(crate);
        Step(engine, 1);
    }
}

TEST_F(BlastTest, BarrelsSetEachOtherOffInAChain) {
    // Neighbours 3 m apart take 80 * (1 - 3 / 5) = 32, just over their 30 points, so one blast
    // sets off the next barrel. First and Third are 6 m apart, beyond the radius, so Third depends
    // on Second.
    auto barrel = [](const char* name, float x) {
        auto* b = Box(name, {x, 0.6f, 0}, {0.8f, 1.2f, 0.8f})->AddComponent<kits::ExplosiveObject>();
        b->hitPoints = 30.0f;
        b->chainDelay = 0.1f;
        b->explosion.damage = 80.0f;
        b->explosion.radius = 5.0f;
        return b;
    };
    kits::ExplosiveObject* first = barrel("First", 0.0f);
    barrel("Second", 3.0f);
    barrel("Third", 6.0f);
    kits::ExplosiveObject* far = barrel("Far", 20.0f);
    // The object is switched off and not destroyed when it goes off, so the pointer can still be
    // read at the end of the test.
    far->keepObject = true;
    Target* bystander = Box("Bystander", {-3, 1, 0}, {0.5f, 0.5f, 0.5f})->AddComponent<Target>();
    Target* watcher = Box("Watcher", {22, 1, 0}, {0.5f, 0.5f, 0.5f})->AddComponent<Target>();
    Step(engine, 1);

    kits::DamageInfo shot;
    shot.amount = 20.0f;
    first->TakeDamage(shot);
    Step(engine, 10);
    EXPECT_FALSE(first->IsDead());  // 10 of 30 hit points left
    first->TakeDamage(shot);
    EXPECT_TRUE(first->IsDead());
    Step(engine, 1);
    EXPECT_FALSE(first->detonated());  // the short fuse of a chain link
    EXPECT_TRUE(bystander->hits.empty());
    // Six frames, 0.12 s, since the killing shot: past the 0.1 s delay of the first barrel, while
    // the second began its own delay only with that blast.
    Step(engine, 5);
    EXPECT_FALSE(GameObject::Find("First"));
    EXPECT_EQ(bystander->hits.size(), 1u);
    EXPECT_TRUE(GameObject::Find("Second"));  // its own fuse is still burning
    StepSeconds(engine, 0.5);
    EXPECT_FALSE(GameObject::Find("Second"));
    EXPECT_FALSE(GameObject::Find("Third"));
    // The bystander is 3 m from First but 6 m from Second and 9 m from Third.
    EXPECT_EQ(bystander->hits.size(), 1u);  // the later blasts did not reach it
    EXPECT_FALSE(far->detonated());

    // Set off by hand (a bomb's charges): once, whatever its hit points.
    EXPECT_TRUE(watcher->hits.empty());
    // Full hit points and no frame in between: a direct call skips the chain delay, and the second
    // call adds no further hit on the watcher, 2 m away.
    far->Detonate();
    far->Detonate();
    EXPECT_TRUE(far->detonated());
    EXPECT_FALSE(far->gameObject().activeSelf());
    EXPECT_EQ(watcher->hits.size(), 1u);
}

} // namespace
