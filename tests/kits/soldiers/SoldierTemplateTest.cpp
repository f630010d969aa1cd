// The shipped soldier templates: sides, aim tags, and hit zones that every ray reaches.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/Resources.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/Scene.h"
#include "engine/physics/components/Physics.h"
#include "engine/runtime/Services.h"
#include "kits/pool/PoolManager.h"
#include "kits/soldiers/SoldierShot.h"
#include "tests/kits/soldiers/SoldierTestLevel.h"

using namespace soldiertest;

namespace {

// Checks the soldier templates from the content folder in a running engine, rather than soldiers
// assembled in code. ShippedContent starts the engine and lays a floor with a navigation surface,
// and Place puts a template's soldier on it. The tests then look at teams and tags, fire at the
// hit zones, and kill bodies to follow them back into a pool or out of the scene. Each test makes
// its own ShippedContent and steps its engine by hand, so time passes only through Frame.
struct ShippedContent {
    std::unique_ptr<engine::Engine> engine;
    ShippedContent() {
        kits::RegisterKitTypes();
        engine::EngineConfig cfg;
        cfg.contentDir = std::string(FPS_TEST_FIXTURES) + "/../../content";
        engine = std::make_unique<engine::Engine>(cfg);
        engine::GameObject* floor = engine::GameObject::Create("Floor");
        floor->transform().SetPosition({0.0f, -0.5f, 0.0f});
        floor->AddComponent<engine::BoxCollider>()->SetSize({20.0f, 1.0f, 20.0f});
        floor->AddComponent<engine::NavMeshSurface>();
    }
    // Returns null when the template can't be loaded, so callers assert on the result before using
    // it. The feet position is the template root's position; the floor's top is at y = 0 because
    // its centre is at -0.5 and it is 1 high.
    kits::AISoldier* Place(const char* path, const glm::vec3& feet, float yaw) {
        const engine::Template* t = engine::Resources::Load(path);
        if (!t) return nullptr;
        engine::GameObject* s =
            engine::Instantiate(t, feet, glm::angleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f)));
        return s->GetComponent<kits::AISoldier>();
    }
};

} // namespace

TEST(SoldierTemplates, EachSideHasItsTeamAndOnlyEnemiesCarryTheAimTag) {
    ShippedContent content;
    struct Case {
        const char* path;
        int team;
        const char* rootTag;
        const char* zoneTag;
    };
    const Case cases[] = {{"Kits/Soldier_Enemy", 1, "Enemy", "Flesh"}, {"Kits/Soldier_Player", 0, "Untagged", "Untagged"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        kits::AISoldier* s = content.Place(c.path, {0.0f, 0.0f, 0.0f}, 0.0f);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->team, c.team);
        EXPECT_EQ(s->gameObject().tag(), c.rootTag);
        EXPECT_TRUE(s->hunt);
        ASSERT_NE(s->GetComponent<kits::SoldierHealth>(), nullptr);
        ASSERT_NE(s->GetComponent<kits::SoldierHealth>()->deathSound, nullptr);
        std::vector<kits::HitZone*> zones;
        s->gameObject().GetComponentsInChildren(zones);
        // The count is asserted first because the loop below would pass without checking anything
        // if no zones were found.
        ASSERT_EQ(zones.size(), 3u);
        for (kits::HitZone* z : zones) EXPECT_EQ(z->gameObject().tag(), c.zoneTag) << z->gameObject().name();
        engine::Destroy(&s->gameObject());
        // Steps once after the Destroy, before the next template is placed on the same spot.
        content.engine->Frame(kFrame);
    }
}

TEST(SoldierTemplates, AnyRayAtTheBodyLandsInTheZoneAtThatHeight) {
    ShippedContent content;
    // Turned by 180 degrees the soldier looks along -z, towards the rays that start at z = -5.
    kits::AISoldier* s = content.Place("Kits/Soldier_Enemy", {0.0f, 0.0f, 0.0f}, 180.0f);
    ASSERT_NE(s, nullptr);
    content.engine->Frame(kFrame);
    struct Case {
        float height;
        const char* zone;
        float lost;  // from a 10-point bullet
    };
    // The losses are the 10 points times the zone's multiplier: 10 * 2.5 = 25 for the head, 10 *
    // 1.0 = 10 for the torso, 10 * 0.6 = 6 for the legs.
    const Case cases[] = {{1.68f, "Head", 25.0f}, {1.1f, "Torso", 10.0f}, {0.4f, "Legs", 6.0f}};
    engine::GameObject* shooter = engine::GameObject::Create("Shooter");
    auto* health = s->GetComponent<kits::SoldierHealth>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const glm::vec3 from{0.0f, c.height, -5.0f};
        // A plain ray (what the player's weapons cast) meets the zone first, not the body capsule.
        const auto hit = engine::Physics::Raycast(from, {0.0f, 0.0f, 1.0f}, 10.0f);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->gameObject().name(), c.zone);
        kits::DamageInfo d;
        d.amount = 10.0f;
        d.attacker = shooter;
        // Read again for each case, since the same soldier takes all three shots and its losses
        // add up.
        const float before = health->hitPoints();
        kits::SoldierShot::Fire(*shooter, 0, from, {0.0f, 0.0f, 1.0f}, 10.0f, d);
        EXPECT_NEAR(before - health->hitPoints(), c.lost, 1e-4f);
    }
}

TEST(SoldierTemplates, APooledBodyGoesBackAfterItsCorpseTimeAndComesBackWhole) {
    ShippedContent content;
    engine::GameObject* holder = engine::GameObject::Create("Pool");
    auto* pool = holder->AddComponent<kits::PoolManager>();
    // One body is made ready, which is what lets the test expect the second Spawn to return the
    // very same object.
    ASSERT_TRUE(pool->AddEntry("Enemy", engine::Resources::LoadRef("Kits/Soldier_Enemy"), 1));
    engine::GameObject* body = pool->Spawn("Enemy", {2.0f, 0.0f, 2.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    ASSERT_NE(body, nullptr);
    auto* health = body->GetComponent<kits::SoldierHealth>();
    content.engine->Frame(kFrame);

    health->ApplyDamage(1000.0f);
    ASSERT_TRUE(health->IsDead());
    // Stops half a second short of the corpse time; the next loop adds one second and so ends half
    // a second past it. With a corpse time of 4 s that would be checks at about 3.5 s and 4.5 s.
    for (int i = 0; i < static_cast<int>((health->corpseTime - 0.5f) / kFrame); ++i) content.engine->Frame(kFrame);
    EXPECT_TRUE(body->activeSelf());  // still lying there
    for (int i = 0; i < static_cast<int>(1.0f / kFrame); ++i) content.engine->Frame(kFrame);
    EXPECT_FALSE(body->activeSelf());
    EXPECT_EQ(pool->ReadyCount("Enemy"), 1);

    // Handed out again somewhere else: the same body, standing, at full health, fighting.
    const glm::quat facing = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    engine::GameObject* again = pool->Spawn("Enemy", {-3.0f, 0.0f, 1.0f}, facing);
    ASSERT_EQ(again, body);
    EXPECT_FALSE(health->IsDead());
    EXPECT_FLOAT_EQ(health->hitPoints(), health->maxHitPoints);
    EXPECT_NEAR(glm::length(body->transform().position() - glm::vec3(-3.0f, 0.0f, 1.0f)), 0.0f, 1e-4f);
    // A quaternion and its negation are the same rotation, so the dot product may be 1 or -1 and
    // its absolute value is compared.
    EXPECT_NEAR(std::fabs(glm::dot(body->transform().rotation(), facing)), 1.0f, 1e-4f);
    EXPECT_TRUE(body->GetComponent<kits::AISoldier>()->enabled());
    EXPECT_TRUE(kits::NPCRegistry::ForScene().Contains(*body->GetComponent<kits::AISoldier>()));
}

TEST(SoldierTemplates, AnUnpooledBodyIsRemovedAfterItsCorpseTime) {
    ShippedContent content;
    kits::AISoldier* s = content.Place("Kits/Soldier_Player", {0.0f, 0.0f, 0.0f}, 0.0f);
    ASSERT_NE(s, nullptr);
    // A handle rather than a pointer, because it can still be asked about the body once that has
    // been destroyed.
    const engine::Handle<engine::GameObject> body(&s->gameObject());
    auto* health = s->GetComponent<kits::SoldierHealth>();
    // Copied out before the kill: the loop condition is evaluated on every pass, and the last
    // passes come after the health component has gone with its body.
    const float wait = health->corpseTime;
    health->ApplyDamage(1000.0f);
    for (int i = 0; i < static_cast<int>((wait + 0.5f) / kFrame); ++i) content.engine->Frame(kFrame);
    EXPECT_FALSE(body);
}
