// The kit's shots and blasts on vehicles: a weapon hit at half damage, a grenade's
// blast with its falloff, a flying rocket, the helicopter given the attacker's
// position, one death when two blasts land in the same frame, and the message still
// arriving without the game's hook.
#include <gtest/gtest.h>

#include "engine/physics/components/BoxCollider.h"
#include "engine/physics/components/Rigidbody.h"
#include "kits/fps/ExplosionDamage.h"
#include "kits/fps/FpsHooks.h"
#include "kits/fps/GrenadeObject.h"
#include "kits/fps/HitResolver.h"
#include "tests/game/enemies/VehicleTestSupport.h"

using engine::GameObject;
using vehicletest::VehicleScene;

namespace {

// A truck whose body is a kinematic box 4 x 2 x 6 under a child, as authored trucks are.
game::Enemy_VahicleController* SolidTruck(VehicleScene& s, const glm::vec3& at) {
    auto* truck = s.Truck("Truck", at);
    GameObject* hull = GameObject::Create("Hull");
    hull->transform().SetParent(&truck->transform(), false);
    hull->transform().SetLocalPosition({0, 1, 0});
    auto* box = hull->AddComponent<engine::BoxCollider>();
    box->SetSize({4, 2, 6});
    truck->gameObject().AddComponent<engine::Rigidbody>()->SetKinematic(true);
    s.Frame();
    return truck;
}

kits::DamageInfo Shot(float amount, GameObject* attacker) {
    kits::DamageInfo d;
    d.amount = amount;
    d.attacker = attacker;
    return d;
}

kits::ExplosionSettings Blast(float damage, float radius) {
    kits::ExplosionSettings e;
    e.damage = damage;
    e.radius = radius;
    return e;
}

// Root objects of that name.
int Count(const char* name) {
    int n = 0;
    for (engine::Transform* t : engine::Engine::Current().RootTransforms()) n += t->gameObject().name() == name;
    return n;
}

} // namespace

TEST(VehicleHooks, ThePlayersWeaponHitReachesTheTruckAtHalfDamage) {
    VehicleScene s;
    auto* truck = SolidTruck(s, {0, 0, 20});
    GameObject* hull = GameObject::Find("Hull");
    EXPECT_EQ(kits::HitResolver::Deliver(*hull, Shot(30.0f, s.player), 0.5f), kits::HitResolver::Outcome::Message);
    EXPECT_FLOAT_EQ(truck->enemyHealth, 85.0f);
    EXPECT_TRUE(truck->displayHealth);
}

TEST(VehicleHooks, AGrenadeBlastReachesTheTruckWithItsFalloff) {
    VehicleScene s;
    auto* truck = SolidTruck(s, {0, 0, 20});
    // The hull's centre is 1 up: 2 units from a blast 1 below the ground's level.
    kits::ExplosionDamage::Explode(Blast(100.0f, 10.0f), {0, 1, 18}, s.player);
    EXPECT_FLOAT_EQ(truck->enemyHealth, 20.0f);
}

TEST(VehicleHooks, AThrownGrenadeAndAFiredRocketEachDamageTheTruck) {
    VehicleScene s;
    auto* truck = SolidTruck(s, {0, 0, 20});
    truck->enemyHealth = truck->TotalHealth = 1000.0f;

    GameObject* grenade = kits::GrenadeObject::Build("Grenade", 0.1f, 1.0f, false);
    grenade->transform().SetPosition({4, 1, 20});
    auto* g = grenade->GetComponent<kits::GrenadeObject>();
    g->fuseTime = 0.5f;
    g->explosion = Blast(100.0f, 6.0f);
    g->Launch(s.player, glm::vec3(0.0f));
    s.Seconds(0.6f);
    const float afterGrenade = truck->enemyHealth;
    EXPECT_LT(afterGrenade, 1000.0f);

    GameObject* rocket = kits::GrenadeObject::Build("Rocket", 0.12f, 2.0f, false);
    rocket->transform().SetPosition({0, 1, 5});
    auto* r = rocket->GetComponent<kits::GrenadeObject>();
    r->explodeOnImpact = true;
    r->fuseTime = 6.0f;
    r->explosion = Blast(200.0f, 6.0f);
    r->Launch(s.player, {0, 0, 40});
    s.Seconds(1.0f);
    EXPECT_LT(truck->enemyHealth, afterGrenade - 50.0f);  // a direct hit: most of the 200
    EXPECT_EQ(campaigntest::TraceEvents(s.trace, "vehicle_damage").size(), 2u);
}

TEST(VehicleHooks, ARocketAndABlastInTheSameFrameKillTheTruckOnce) {
    VehicleScene s;
    SolidTruck(s, {0, 0, 20});
    kits::ExplosionDamage::Explode(Blast(200.0f, 6.0f), {0, 1, 17}, s.player);  // the rocket
    kits::ExplosionDamage::Explode(Blast(150.0f, 6.0f), {2, 1, 20}, s.player);  // a barrel beside it
    EXPECT_EQ(s.Kills(), 1);
    s.Frame();
    EXPECT_EQ(Count("Wreck"), 1);
    EXPECT_EQ(Count("Truck"), 0);
    EXPECT_EQ(campaigntest::TraceEvents(s.trace, "vehicle_destroyed").size(), 1u);
}

TEST(VehicleHooks, TheHelicopterIsGivenTheAttackersPositionOrTheBlastsCentre) {
    struct Case {
        bool withAttacker;
        glm::vec3 want;
    };
    for (const Case& c : {Case{true, {5, 0, -10}}, Case{false, {0, 20, -3}}}) {
        SCOPED_TRACE(c.withAttacker);
        VehicleScene s;
        s.player->transform().SetPosition({5, 0, -10});
        auto* heli = s.Heli({0, 20, 0});
        heli->gameObject().AddComponent<engine::BoxCollider>();
        s.Frame();
        kits::ExplosionDamage::Explode(Blast(1000.0f, 6.0f), {0, 20, -3}, c.withAttacker ? s.player : nullptr);
        EXPECT_TRUE(heli->isDead);
        EXPECT_EQ(heli->attackPos, c.want);
        EXPECT_EQ(s.Kills(), 1);
    }
}

TEST(VehicleHooks, WithoutTheGamesHookTheMessageStillReachesTheTruck) {
    VehicleScene s;
    auto* truck = SolidTruck(s, {0, 0, 20});
    kits::FpsHooks::Clear();
    kits::HitResolver::Deliver(*GameObject::Find("Hull"), Shot(30.0f, s.player), 0.5f);
    EXPECT_FLOAT_EQ(truck->enemyHealth, 85.0f);
}
