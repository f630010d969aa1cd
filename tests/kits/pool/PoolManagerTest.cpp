/*
 * Follows pooled objects from template to use and back. An entry names a template, Spawn hands out
 * a waiting instance or makes a new one, and Despawn returns it for a later Spawn. Instances rest
 * in one of two ways: deactivated, or kept live and parked with their behaviour switched off. A
 * component that counts its lifecycle calls shows whether an object was reused or rebuilt. Its
 * type has to be registered before a template naming it is used, which the fixtures do in their
 * constructors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/components/Rigidbody.h"
#include "kits/pool/PoolManager.h"
#include "tests/kits/KitTestSupport.h"

using kits::PoolManager;
using nlohmann::json;

namespace {

// Counts its lifecycle calls and remembers where its object stood when it woke.
class Soldier : public engine::Component {
public:
    // Nothing resets these, so the tests see totals over the object's whole life, including its
    // time in the pool.
    int awakes = 0, enables = 0, disables = 0;
    // Starts at -1 on all three axes, a place where no test spawns, so a missing Awake cannot pass
    // for a correct pose.
    glm::vec3 wokeAt{-1.0f};
    int kills = 0;  // state that must survive a trip back to the pool
    void Awake() override {
        ++awakes;
        wokeAt = transform().position();
    }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

// The child is there to show that the hierarchy comes back from the pool along with the
// components.
const char* kSoldier = R"({"objects": [{"name": "Soldier", "components": [{"type": "PoolTestSoldier"}],
                            "children": [{"name": "Rifle"}]}]})";

struct PoolTest : ::testing::Test {
    // The template is served from memory; "resources/Soldiers/Enemy.json" is what content refers
    // to as "Soldiers/Enemy".
    PoolTest() : kit(std::map<std::string, std::string>{{"resources/Soldiers/Enemy.json", kSoldier}}) {
        engine::TypeRegistry::Get().Register<Soldier>("PoolTestSoldier");
    }
    kittest::KitEngine kit;

    // Loads a pool with one usable entry and one without a template. The second writes a log line
    // on loading, which a test comparing the log has to count.
    PoolManager* LoadPool(int preload) {
        json doc = json::parse(R"({"objects": [{"name": "Pools", "components": [{"type": "PoolManager",
            "entries": [{"name": "Enemy", "prefab": "Soldiers/Enemy"}, {"name": "Broken", "prefab": null}]}]}]})");
        // The preload count is written into the parsed document because it must be in place before
        // loading, when the waiting objects are made.
        doc["objects"][0]["components"][0]["entries"][0]["preload"] = preload;
        kit.Load(doc);
        return engine::GameObject::Find("Pools")->GetComponent<PoolManager>();
    }
};

TEST_F(PoolTest, PreloadedObjectsWaitAsleepAndSpawnAtTheirPose) {
    PoolManager* pool = LoadPool(2);
    EXPECT_EQ(PoolManager::Instance(), pool);
    EXPECT_EQ(pool->ReadyCount("Enemy"), 2);
    std::vector<Soldier*> all;
    // The second argument includes inactive objects; without it the sleeping ones would not be
    // found.
    kit.engine->FindObjectsOfType(all, true);
    ASSERT_EQ(all.size(), 2u);
    for (Soldier* s : all) {
        // Preloaded objects have not been active yet, so Awake is still to come and runs at the
        // first Spawn.
        EXPECT_EQ(s->awakes, 0);
        EXPECT_FALSE(s->gameObject().activeInHierarchy());
    }

    const glm::quat facing = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    engine::GameObject* a = pool->Spawn("Enemy", {3, 0, 4}, facing);
    ASSERT_NE(a, nullptr);
    auto* soldier = a->GetComponent<Soldier>();
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->transform().parent(), nullptr);  // a scene root while out
    EXPECT_EQ(soldier->awakes, 1);
    EXPECT_EQ(soldier->wokeAt, glm::vec3(3, 0, 4));  // the pose was set before it woke
    // Two unit quaternions with a dot product of 1 describe the same rotation.
    EXPECT_NEAR(glm::dot(a->transform().rotation(), facing), 1.0f, 1e-5f);
    EXPECT_TRUE(pool->IsSpawned(a));
    EXPECT_EQ(pool->ReadyCount("Enemy"), 1);
    EXPECT_EQ(pool->SpawnedCount("Enemy"), 1);
}

TEST_F(PoolTest, DespawnedObjectsComeBackAsTheSameInstanceAndMoreAreMadeWhenEmpty) {
    PoolManager* pool = LoadPool(1);
    engine::GameObject* first = pool->Spawn("Enemy", {0, 0, 0}, glm::quat(1, 0, 0, 0));
    first->GetComponent<Soldier>()->kills = 5;
    ASSERT_TRUE(pool->Despawn(first));
    EXPECT_FALSE(first->activeSelf());
    // The second Despawn below returns true but must not queue the object again; a ready count of
    // 2 would let two callers receive the same instance.
    EXPECT_EQ(first->GetComponent<Soldier>()->disables, 1);
    EXPECT_TRUE(pool->Despawn(first));  // already back: nothing changes
    EXPECT_EQ(pool->ReadyCount("Enemy"), 1);

    engine::GameObject* again = pool->Spawn("Enemy", {7, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(again, first);
    auto* soldier = again->GetComponent<Soldier>();
    EXPECT_EQ(soldier->kills, 5);  // components and their state kept
    EXPECT_EQ(soldier->awakes, 1);
    // Awake runs once in an object's life, OnEnable at each spawn. State such as kills is carried
    // over, so anything that must start fresh has to be reset by the component.
    EXPECT_EQ(soldier->enables, 2);
    EXPECT_NE(again->transform().Find("Rifle"), nullptr);
    EXPECT_EQ(again->transform().position(), glm::vec3(7, 0, 0));

    // The pool is empty now: each further spawn makes a new object.
    engine::GameObject* second = pool->Spawn("Enemy", {1, 0, 0}, glm::quat(1, 0, 0, 0));
    engine::GameObject* third = pool->Spawn("Enemy", {2, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(second, first);
    EXPECT_NE(third, second);
    EXPECT_EQ(pool->SpawnedCount("Enemy"), 3);
    for (engine::GameObject* o : {first, second, third}) EXPECT_TRUE(pool->Despawn(o));
    EXPECT_EQ(pool->ReadyCount("Enemy"), 3);

    // Objects of the pool stay through frames; one destroyed behind its back is not handed out.
    kit.Frames(3, 0.1);
    engine::GameObject* out = pool->Spawn("Enemy", {0, 0, 0}, glm::quat(1, 0, 0, 0));
    // Destroys a spawned object without telling the pool. After the frame it counts neither as
    // spawned nor as ready, which leaves the other two.
    engine::Destroy(out);
    kit.engine->Frame(0.1);
    EXPECT_EQ(pool->SpawnedCount("Enemy"), 0);
    EXPECT_EQ(pool->ReadyCount("Enemy"), 2);
    engine::GameObject* next = pool->Spawn("Enemy", {0, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_NE(next, nullptr);
    // Any of the earlier objects is accepted, so the order of reuse is left open. The pointers are
    // compared but not followed, since one of them belongs to the destroyed object.
    EXPECT_TRUE(next == first || next == second || next == third);
}

TEST_F(PoolTest, UnknownNamesBrokenEntriesAndStrangersAreRefusedWithALogLine) {
    // Loading already logs the first expected line, for the entry without a template; the failed
    // Spawn of that entry adds a different one later.
    PoolManager* pool = LoadPool(0);
    EXPECT_EQ(pool->Spawn("Hostage", {0, 0, 0}, glm::quat(1, 0, 0, 0)), nullptr);
    EXPECT_EQ(pool->Spawn("Broken", {0, 0, 0}, glm::quat(1, 0, 0, 0)), nullptr);
    engine::GameObject* stranger = engine::GameObject::Create("Stranger");
    EXPECT_FALSE(pool->Despawn(stranger));
    // A refused object is left as it was, still active.
    EXPECT_TRUE(stranger->activeSelf());
    EXPECT_FALSE(pool->AddEntry("Enemy", engine::Resources::LoadRef("Soldiers/Enemy")));
    // One template may serve several entries under different names, and a preload given here fills
    // the entry at once.
    EXPECT_TRUE(pool->AddEntry("Guard", engine::Resources::LoadRef("Soldiers/Enemy"), 2));
    EXPECT_EQ(pool->ReadyCount("Guard"), 2);

    const std::vector<std::string> lines = kit.LogLines();
    const std::vector<std::string> expected = {
        "PoolManager on \"Pools\": the entry \"Broken\" has no template",
        "PoolManager on \"Pools\": no entry named \"Hostage\"",
        "PoolManager on \"Pools\": the entry \"Broken\" has no template to make objects from",
        "PoolManager on \"Pools\": \"Stranger\" did not come from this pool",
        "PoolManager on \"Pools\": the entry name \"Enemy\" is empty or taken",
    };
    // The whole log is compared in order, so the accepted "Guard" entry must not have written
    // anything.
    EXPECT_EQ(lines, expected);
}

// Fast-turnover objects with bodies stay live: parked with their behaviour off and
// their body kept, woken with exactly what parking switched off.
const char* kShot = R"({"objects": [{"name": "Shot", "components": [{"type": "Rigidbody", "useGravity": true},
                        {"type": "BoxCollider"}, {"type": "PoolTestSoldier"}, {"type": "PoolTestSoldier", "enabled": false}],
                        "children": [{"name": "Tracer", "components": [{"type": "PoolTestSoldier"}]}]}]})";

// Supplies the template but no pool in content: the test creates an empty PoolManager and spawns
// straight from a template reference.
struct LivePoolTest : ::testing::Test {
    LivePoolTest() : kit(std::map<std::string, std::string>{{"resources/Shots/Shot.json", kShot}}) {
        engine::TypeRegistry::Get().Register<Soldier>("PoolTestSoldier");
    }
    kittest::KitEngine kit;
};

TEST_F(LivePoolTest, KeptLiveObjectsAreParkedWithTheirBodyAndWokenWithWhatWasSwitchedOff) {
    PoolManager* pool = engine::GameObject::Create("Pools")->AddComponent<PoolManager>();
    const engine::TemplateRef shot = engine::Resources::LoadRef("Shots/Shot");
    // The last two flags choose whether the object is handed out awake and whether it is kept live
    // when it returns. Spawning by reference needs no prepared entry; the count is later read
    // under the resource path "Shots/Shot".
    engine::GameObject* o = pool->Spawn(shot, {1, 2, 3}, glm::quat(1, 0, 0, 0), nullptr, true, true);
    ASSERT_NE(o, nullptr);
    std::vector<Soldier*> parts;
    o->GetComponents(parts);
    ASSERT_EQ(parts.size(), 2u);
    auto* body = o->GetComponent<engine::Rigidbody>();
    // Kept for comparison at the end: a different id would mean that parking or waking had
    // recreated the physics body.
    const engine::BodyId id = body->bodyId();
    EXPECT_TRUE(parts[0]->enabled());
    EXPECT_FALSE(parts[1]->enabled());

    ASSERT_TRUE(pool->Despawn(o));
    EXPECT_TRUE(o->activeSelf()) << "a kept-live object is parked, not deactivated";
    EXPECT_FALSE(parts[0]->enabled());
    auto* tracer = o->transform().GetChild(0)->gameObject().GetComponent<Soldier>();
    EXPECT_FALSE(tracer->enabled()) << "children are parked too";
    EXPECT_FALSE(body->useGravity());
    // Parked objects stay active, so they are moved far below the scene, and gravity is off so
    // that the body does not keep falling.
    EXPECT_LT(o->transform().position().y, -100.0f);
    EXPECT_EQ(pool->ReadyCount("Shots/Shot"), 1);

    // Handed out asleep: posed, still switched off until Wake.
    engine::GameObject* again = pool->Spawn(shot, {4, 5, 6}, glm::quat(1, 0, 0, 0), nullptr, false, true);
    ASSERT_EQ(again, o);
    EXPECT_FALSE(parts[0]->enabled());
    // Reads the position from the body and not from the transform, showing that the physics side
    // was moved as well.
    EXPECT_NEAR(glm::distance(body->position(), glm::vec3(4, 5, 6)), 0.0f, 1e-4);
    // Taken after the second Spawn, so the single increase that follows belongs to Wake.
    const int enables = parts[0]->enables;
    pool->Wake(again);
    EXPECT_TRUE(parts[0]->enabled());
    EXPECT_EQ(parts[0]->enables, enables + 1);
    EXPECT_FALSE(parts[1]->enabled()) << "what was off before parking stays off";
    EXPECT_TRUE(tracer->enabled());
    EXPECT_TRUE(body->useGravity());
    EXPECT_EQ(body->bodyId(), id) << "the body was never rebuilt";
    // Still one Awake after parking and waking: the same component was switched off and on, not
    // made again.
    EXPECT_EQ(parts[0]->awakes, 1);
}

} // namespace
