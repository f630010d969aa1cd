/*
 * Checks how damage travels from carriers, blasts, chains and explosions to the things that can
 * receive it. Test components stand in for receivers: one counts death messages, the other adds up
 * kit damage. Most damage calls are made directly and checked at once, because their effect is
 * immediate, while the removal of objects needs a frame to complete. Pooled templates bring their
 * own values, so some expected numbers come from the content and not from the test.
 */
#include <gtest/gtest.h>

#include "engine/core/ComponentReflect.h"
#include "engine/core/Scene.h"
#include "engine/registry/TypeRegistry.h"
#include "engine/physics/components/BoxCollider.h"
#include "engine/physics/components/Rigidbody.h"
#include "engine/physics/components/SphereCollider.h"
#include "engine/time/Time.h"
#include "game/enemies/Enemy_VahicleController.h"
#include "game/enemies/HeliController.h"
#include "game/weapons/WS_ChainDamage.h"
#include "game/weapons/WS_Damage.h"
#include "game/weapons/WS_DamageManager.h"
#include "game/weapons/WS_Explosion.h"
#include "game/weapons/WS_ExplosionObject.h"
#include "game/weapons/WeaponPool.h"
#include "kits/combat/HitZone.h"
#include "kits/fps/ExplosiveObject.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/pool/PoolManager.h"
#include "tests/game/weapons/WeaponSystemFixture.h"

using game::WS_Damage;
using game::WS_DamageManager;

namespace {

// Counts the "OnDead" messages its object receives.
class DeathCounter : public engine::Component {
public:
    int deaths = 0;
    void OnDead() { ++deaths; }
    // Registers the handler under the name the message uses, since the sender knows the name and
    // not this class.
    static void Reflect(engine::TypeBuilder<DeathCounter>& t) { t.Method("OnDead", &DeathCounter::OnDead); }
};

// Takes kit damage the way a soldier's health does.
class Health : public engine::Component, public kits::DamageReceiver {
public:
    // A running sum, so a second hit of 10 would show as 20 and not go unnoticed.
    float taken = 0.0f;
    kits::DamageKind lastKind = kits::DamageKind::Other;
    void TakeDamage(const kits::DamageInfo& d) override {
        taken += d.amount;
        lastKind = d.kind;
    }
    // Never reports death, so nothing stops damage from being delivered because of an earlier hit.
    bool IsDead() const override { return false; }
    static void Reflect(engine::TypeBuilder<Health>&) {}
};

struct DamageTest : ::testing::Test, wsys::WeaponSystem {
    // GoogleTest creates a new fixture object for each test, so within one run these names are
    // registered repeatedly and the registry has to accept that.
    DamageTest() {
        engine::TypeRegistry::Get().Register<DeathCounter>("DeathCounter");
        engine::TypeRegistry::Get().Register<Health>("Health");
    }
    static kits::FPSPlayer* Player(glm::vec3 at) {
        engine::GameObject* o = Box("Player", at, "Player");
        return o->AddComponent<kits::FPSPlayer>();
    }
    // A carrier at `at` that is not set off by collisions or a fuse until Active().
    static WS_Damage* Carrier(glm::vec3 at, bool explosive, float radius = 5.0f) {
        engine::GameObject* o = Object("Carrier", at, "Projectile");
        auto* d = o->AddComponent<WS_Damage>();
        d->Explosive = explosive;
        d->ExplosionRadius = radius;
        // With receivers that start at 100, one hit reads as 90 and two as 80, which makes double
        // hits easy to spot.
        d->Damage = 10.0f;
        return d;
    }
};

TEST_F(DamageTest, AnEnemyBlastHurtsOnlyThePlayerAndAPlayerBlastHurtsEveryReceiver) {
    for (bool playerBullet : {false, true}) {
        kits::FPSPlayer* player = Player({1, 0, 0});
        engine::GameObject* barrel = Box("Barrel", {0, 0, 2});
        auto* explosive = barrel->AddComponent<kits::ExplosiveObject>();
        explosive->hitPoints = 100.0f;
        engine::GameObject* soldier = Object("Soldier", {-2, 0, 0});
        auto* health = soldier->AddComponent<Health>();
        // The box is on this child while Health sits on the soldier, so damage has to pass through
        // the hit zone to be counted.
        engine::GameObject* zone = Box("Torso", {-2, 0, 0});
        zone->transform().SetParent(&soldier->transform(), true);
        zone->AddComponent<kits::HitZone>();
        engine::GameObject* crate = Box("Crate", {0, 0, -2});
        // The control object: it stands inside the radius but takes no area damage in either
        // round.
        auto* crateHp = crate->AddComponent<WS_DamageManager>();
        engine::GameObject* truck = Box("Truck", {2, 0, 2});
        auto* vehicle = truck->AddComponent<game::Enemy_VahicleController>();
        vehicle->enemyHealth = 100.0f;
        engine::GameObject* heliBody = Box("Heli", {-2, 0, 2});
        auto* heli = heliBody->AddComponent<game::HeliController>();
        heli->enemyHealth = 100.0f;
        Frame();

        WS_Damage* blast = Carrier({0, 0, 0}, true);
        blast->isPlayerBullet = playerBullet;
        // Activation leads to the carrier's destruction, after which the raw pointer must not be
        // used. The handle can still be asked whether the object exists.
        const engine::Handle<engine::GameObject> carrier(&blast->gameObject());
        blast->Active();
        // Checked before any frame runs, so the blast must do its damage inside Active itself.
        EXPECT_FLOAT_EQ(player->hitPoints, 90.0f) << "player bullet " << playerBullet;
        EXPECT_FLOAT_EQ(explosive->hitPoints, playerBullet ? 90.0f : 100.0f);
        EXPECT_FLOAT_EQ(health->taken, playerBullet ? 10.0f : 0.0f);
        if (playerBullet) EXPECT_EQ(health->lastKind, kits::DamageKind::Explosion);
        EXPECT_FLOAT_EQ(vehicle->enemyHealth, playerBullet ? 90.0f : 100.0f);
        EXPECT_FLOAT_EQ(heli->enemyHealth, playerBullet ? 90.0f : 100.0f);
        EXPECT_EQ(crateHp->HP, 100) << "area damage reaches only the receivers it knows";
        Frame();
        EXPECT_FALSE(carrier) << "activation ends the carrier";
        // The second round builds the same objects at the same places. Leftovers from the first
        // would stand in its blast too, and the frame that follows completes their removal.
        for (engine::GameObject* o : {&player->gameObject(), barrel, soldier, crate, truck, heliBody}) engine::Destroy(o);
        Frame();
    }
}

TEST_F(DamageTest, AreaDamageReachesOnlyInsideTheRadiusAndSkipsIgnoredTags) {
    struct Case {
        glm::vec3 at;
        std::vector<std::string> ignore;
        float expected;
    };
    // With a half size of 0.5, a box at x = 3 has its near face at 2.5, inside the radius of 5,
    // while one at x = 7 begins at 6.5 and is out of reach.
    const Case cases[] = {
        {{3, 0, 0}, {}, 90.0f},          // inside
        {{7, 0, 0}, {}, 100.0f},         // beyond the radius of 5 (box half size 0.5)
        {{3, 0, 0}, {"Player"}, 100.0f}, // ignored tag
        {{3, 0, 0}, {"Enemy"}, 90.0f},   // other tags ignored only
    };
    for (const Case& c : cases) {
        kits::FPSPlayer* player = Player(c.at);
        WS_Damage* blast = Carrier({0, 0, 0}, true);
        blast->IgnoreTag = c.ignore;
        blast->isPlayerBullet = true;
        // Just the damage step is called here, without Active, so the test destroys the carrier
        // itself.
        blast->ExplosionDamage();
        EXPECT_FLOAT_EQ(player->hitPoints, c.expected) << c.at.x;
        engine::Destroy(&player->gameObject());
        engine::Destroy(&blast->gameObject());
        Frame();
    }
}

TEST_F(DamageTest, AnObjectWithTwoCollidersInTheBlastIsHitTwice) {
    engine::GameObject* barrel = Box("Barrel", {0, 0, 2});
    auto* second = Box("Lid", {0, 1, 2});
    second->transform().SetParent(&barrel->transform(), true);
    // The lid's own collider is switched off and must not count. The two that remain are the
    // barrel's box and the sphere added next.
    second->GetComponent<engine::BoxCollider>()->SetEnabled(false);
    barrel->AddComponent<engine::SphereCollider>();
    auto* explosive = barrel->AddComponent<kits::ExplosiveObject>();
    explosive->hitPoints = 100.0f;
    WS_Damage* blast = Carrier({0, 0, 0}, true);
    blast->isPlayerBullet = true;
    blast->ExplosionDamage();
    // Damage is applied per collider and not per object: 100 - 2 x 10 = 80.
    EXPECT_FLOAT_EQ(explosive->hitPoints, 80.0f);
}

TEST_F(DamageTest, ADirectHitDamagesOnlyThePlayerAndEndsTheCarrier) {
    kits::FPSPlayer* player = Player({0, 0, 5});
    engine::GameObject* crate = Box("Crate", {5, 0, 0});
    auto* crateHp = crate->AddComponent<WS_DamageManager>();
    WS_Damage* bullet = Carrier({0, 0, 0}, false);
    bullet->gameObject().AddComponent<engine::SphereCollider>();
    // This receiver ignores direct hits, so the same bullet can go on to strike the player below.
    bullet->NormalDamageTo(*crate);
    EXPECT_EQ(crateHp->HP, 100);
    bullet->NormalDamageTo(player->gameObject());
    EXPECT_FLOAT_EQ(player->hitPoints, 90.0f);
    // The collider is off as soon as the call returns, so the spent carrier cannot cause another
    // contact through it while it waits to be removed.
    EXPECT_FALSE(bullet->gameObject().GetComponent<engine::SphereCollider>()->enabled());
}

TEST_F(DamageTest, AFlyingBulletHitsThePlayerOnceAndIsGone) {
    kits::FPSPlayer* player = Player({0, 0, 4});
    // Take hands out a copy that is still asleep. Its fields are set first and Wake starts it, so
    // it flies with the tag list given here.
    engine::GameObject* shot = game::WeaponPool::Take(Ref("Shots/Bullet"), {0, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(shot, nullptr);
    shot->GetComponent<WS_Damage>()->IgnoreTag = {"Enemy"};
    game::WeaponPool::Wake(*shot);
    Advance(1.0);
    // The template's bullet takes 9 points, so 91 means exactly one hit; a second would leave 82.
    EXPECT_FLOAT_EQ(player->hitPoints, 91.0f);
    EXPECT_FALSE(game::WeaponPool::IsOut(*shot));
}

TEST_F(DamageTest, AFuseWithoutCollisionsGoesOffAfterTimeActive) {
    WS_Damage* mine = Carrier({0, 0, 0}, false);
    const engine::Handle<engine::GameObject> object(&mine->gameObject());
    mine->HitedActive = false;
    // These values arrive after the component was added to its object, so the fuse has to be
    // restarted by the OnEnable call below for them to apply.
    mine->TimeActive = 2.0f;
    mine->OnEnable();  // the fuse starts now
    const double start = engine::Time::time();
    while (object && engine::Time::time() - start < 3.0) Frame();
    // Time moves in whole frames, hence the tolerance of two. The 3 s limit in the loop makes a
    // fuse that never goes off fail here and not hang the test.
    EXPECT_NEAR(engine::Time::time() - start, 2.0, 2.0 / 60);
}

TEST_F(DamageTest, ADamageManagerDiesOnceEvenWhenHitTwiceInAFrame) {
    struct Case {
        int hit;
        int hp;
        int deaths;
    };
    // From 100 HP, a hit of 100 kills, while 99 leaves 1 HP and no death.
    for (const Case& c : {Case{100, 0, 1}, Case{99, 1, 0}}) {
        engine::GameObject* target = Object("Target");
        auto* counter = target->AddComponent<DeathCounter>();
        auto* hp = target->AddComponent<WS_DamageManager>();
        hp->Effect = Ref("Shots/Link");
        hp->ApplyDamage(c.hit);
        EXPECT_EQ(hp->HP, c.hp);
        // The second fatal hit comes in the same frame, while the dead object still exists. HP
        // must stay at 0 and not fall to -100, and neither the death message nor the effect may be
        // repeated.
        if (c.deaths) hp->ApplyDamage(c.hit);
        EXPECT_EQ(counter->deaths, c.deaths);
        EXPECT_EQ(hp->HP, c.hp);
        kits::PoolManager* pool = kits::PoolManager::Instance();
        // The pool may not exist before something has been spawned, which counts as zero effects.
        EXPECT_EQ(pool ? pool->SpawnedCount("Shots/Link") : 0, c.deaths);
        const engine::Handle<engine::GameObject> alive(target);
        Frame();
        EXPECT_EQ(!alive, c.deaths == 1) << "the dead target is removed at the end of the frame";
        if (alive) engine::Destroy(target);
        Advance(3.5);  // the death effect goes back to the pool
    }
}

TEST_F(DamageTest, TheApplyDamageMessageReachesADamageManager) {
    engine::GameObject* target = Object("Target");
    auto* hp = target->AddComponent<WS_DamageManager>();
    // HP holds whole numbers while the message carries a float: 30.5 takes off 30 and leaves 70.
    target->SendMessage("ApplyDamage", engine::MethodArg(30.5f));
    EXPECT_EQ(hp->HP, 70);
}

TEST_F(DamageTest, AChainForksToEachTargetNearerThanAllBeforeIt) {
    // The creation order matters. Compared with the nearest so far, 50 links, 30 links, 40 is
    // skipped because 30 was nearer, and 20 links, giving three.
    for (float d : {50.0f, 30.0f, 40.0f, 20.0f}) Object("T" + std::to_string(static_cast<int>(d)), {0, 0, d}, "Enemy");
    engine::GameObject* carrier = engine::GameObject::Create("Chain");
    carrier->SetActive(false);
    auto* chain = carrier->AddComponent<game::WS_ChainDamage>();
    chain->ChainObject = Ref("Shots/Link");
    // Activation runs the whole chain, so ChainObject has to be set before this and the count can
    // be read straight after.
    carrier->SetActive(true);
    EXPECT_EQ(chain->chainCount, 3);
    kits::PoolManager* pool = kits::PoolManager::Instance();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->SpawnedCount("Shots/Link"), 3);
}

TEST_F(DamageTest, AChainMakesAtMostNumberChainPlusOneLinks) {
    // Distances run from 90 down to 45, each nearer than the last, so all ten would qualify and
    // the limit alone stops the chain.
    for (int i = 0; i < 10; ++i) Object("T" + std::to_string(i), {0, 0, 90.0f - 5.0f * i}, "Enemy");
    engine::GameObject* carrier = engine::GameObject::Create("Chain");
    carrier->SetActive(false);
    auto* chain = carrier->AddComponent<game::WS_ChainDamage>();
    chain->ChainObject = Ref("Shots/Link");
    chain->NumberChain = 2;
    carrier->SetActive(true);
    // The limit counts forks beyond the first link, so a NumberChain of 2 gives 3.
    EXPECT_EQ(chain->chainCount, 3);
}

TEST_F(DamageTest, AnExplosionPushesBodiesAndThrowsItsPieces) {
    engine::GameObject* crate = Box("Crate", {1, 0, 0});
    auto* body = crate->AddComponent<engine::Rigidbody>();
    // Starts the body kinematic and without gravity, so the checks below can show that the blast
    // itself releases it.
    body->SetKinematic(true);
    body->SetUseGravity(false);
    engine::GameObject* blast = game::WeaponPool::Spawn(Ref("Shots/Blast"), {0, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(blast, nullptr);
    // The push and the thrown pieces are counted before any frame runs, so both must happen while
    // the object is being spawned.
    EXPECT_EQ(blast->GetComponent<game::WS_Explosion>()->BodiesPushed(), 1);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(body->useGravity());
    EXPECT_EQ(blast->GetComponent<game::WS_ExplosionObject>()->PiecesThrown(), 3);
    // The velocity is read after frames have run, so physics has had time to act on the push. The
    // crate stands on the +X side of the blast and must move that way.
    Frames(2);
    EXPECT_GT(body->velocity().x, 0.0f);
}

TEST_F(DamageTest, RandomScaleTwoAlwaysGivesScaleOne) {
    engine::GameObject* o = engine::GameObject::Create("Debris");
    // Kept inactive so that the scale calculation can be called without the component waking up.
    o->SetActive(false);
    auto* debris = o->AddComponent<game::WS_ExplosionObject>();
    debris->RandomScale = true;
    debris->Scale = 2;
    // With random scale on, Scale acts as an upper bound that is itself never returned, so 2
    // leaves 1 as the single result. With it off, Scale is returned as it stands.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(debris->PieceScale(), 1);
    debris->RandomScale = false;
    EXPECT_EQ(debris->PieceScale(), 2);
}

} // namespace
