// Collision and trigger callbacks delivered to the components of both objects.
#include <gtest/gtest.h>

#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "engine/physics/components/Physics.h"
#include "tests/engine/physics/components/PhysicsSceneSupport.h"

using namespace physics_scene;

namespace {

// Builds small scenes from boxes, spheres and a floor slab, advances them in frames of 0.02 s and
// compares what the ContactLog components recorded with the expected callbacks. A log keeps its
// entries in arrival order, so tests can ask how often a callback came, what the first one
// carried, and how the enters and exits alternate once the Stay entries are left out.
// GameObject::Create and the Physics functions take no engine argument, so the fixture constructs
// the engine before the test body runs. Later tests switch off chosen pairs of colliders or
// destroy objects from inside a callback.
struct ContactCallbackTest : ::testing::Test {
    Engine engine;
};

using Lines = std::vector<std::string>;

TEST_F(ContactCallbackTest, TriggerReportsEnterAndExitOnceToEveryEnabledComponentOfBothObjects) {
    GameObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2});
    auto* zoneCollider = zone->GetComponent<Collider>();
    zoneCollider->SetTrigger(true);
    auto* zoneLog = zone->AddComponent<ContactLog>();
    auto* zoneLog2 = zone->AddComponent<ContactLog>();
    auto* zoneOff = zone->AddComponent<ContactLog>();
    // The component is disabled while its object and collider stay active, so its empty log shows
    // that delivery is decided for each component.
    zoneOff->SetEnabled(false);

    GameObject* probe = Sphere("Probe", {-5, 0, 0}, 0.25f, true);
    // A kinematic body ignores gravity and takes its motion from the transform, which keeps the
    // probe on the straight path through the zone.
    probe->GetComponent<Rigidbody>()->SetKinematic(true);
    auto* probeCollider = probe->GetComponent<Collider>();
    auto* probeLog = probe->AddComponent<ContactLog>();

    // The probe goes from x = -5 to x = 5. It overlaps while its centre is within 1 + 0.25 of the
    // origin, which is 2.5 m or about 12 frames, so more than five Stay callbacks must arrive
    // between the enter and the exit.
    for (int i = 0; i < 50; ++i) {  // through the zone at 10 m/s
        probe->transform().Translate({0.2f, 0, 0});
        engine.Frame(kStep);
    }
    for (ContactLog* log : {zoneLog, zoneLog2, probeLog}) {
        EXPECT_EQ(log->Changes(), (Lines{"TriggerEnter", "TriggerExit"}));
        EXPECT_GT(log->Count("TriggerStay"), 5);
    }
    EXPECT_TRUE(zoneOff->entries.empty());
    EXPECT_EQ(zoneLog->First("TriggerEnter")->other, probeCollider);
    EXPECT_EQ(probeLog->First("TriggerEnter")->other, zoneCollider);
    EXPECT_EQ(probeLog->First("TriggerExit")->other, zoneCollider);
}

TEST_F(ContactCallbackTest, DisablingAColliderInsideATriggerEndsTheOverlapOnce) {
    GameObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2});
    zone->GetComponent<Collider>()->SetTrigger(true);
    auto* zoneLog = zone->AddComponent<ContactLog>();
    GameObject* probe = Sphere("Probe", {0, 0, 0}, 0.25f, true);
    // Without gravity the probe stays at the centre of the zone, so the exit checked below can
    // come only from disabling the collider.
    probe->GetComponent<Rigidbody>()->SetUseGravity(false);
    auto* probeLog = probe->AddComponent<ContactLog>();
    Steps(engine, 5);
    ASSERT_EQ(zoneLog->Count("TriggerEnter"), 1);

    probe->GetComponent<Collider>()->SetEnabled(false);
    Steps(engine, 5);
    EXPECT_EQ(zoneLog->Changes(), (Lines{"TriggerEnter", "TriggerExit"}));
    EXPECT_EQ(probeLog->Changes(), (Lines{"TriggerEnter", "TriggerExit"}));  // its object still hears of it

    // The probe has not moved, yet switching its collider back on counts as a new overlap and
    // brings a second enter.
    probe->GetComponent<Collider>()->SetEnabled(true);
    Steps(engine, 2);
    EXPECT_EQ(zoneLog->Changes(), (Lines{"TriggerEnter", "TriggerExit", "TriggerEnter"}));
}

TEST_F(ContactCallbackTest, CollisionCallbacksReachBothSidesWithTheirViewOfTheContact) {
    GameObject* floor = Floor();
    auto* floorLog = floor->AddComponent<ContactLog>();
    GameObject* crate = Box("Crate", {0, 2, 0}, {1, 1, 1}, true);
    auto* crateLog = crate->AddComponent<ContactLog>();
    auto* rb = crate->GetComponent<Rigidbody>();
    // The crate's bottom face starts 1.5 m above the floor and needs a little over half a second
    // to land. The 100 steps last 2 s, which leaves plenty of them for Stay callbacks.
    Steps(engine, 100);

    // These are assertions because First returns null when nothing matches, and the lines below
    // dereference its result.
    ASSERT_EQ(crateLog->Count("CollisionEnter"), 1);
    ASSERT_EQ(floorLog->Count("CollisionEnter"), 1);
    EXPECT_GT(crateLog->Count("CollisionStay"), 10);

    // This reference, like onFloor below, points into the entries vector of a log. The next call
    // to Steps may append to that vector and move its storage, so neither may be read after it.
    const Collision& onCrate = crateLog->First("CollisionEnter")->collision;
    EXPECT_EQ(onCrate.collider, floor->GetComponent<Collider>());
    EXPECT_EQ(onCrate.gameObject, floor);
    // The floor is a collider without a Rigidbody, so there is no body to report and the transform
    // is that of the floor object itself.
    EXPECT_EQ(onCrate.rigidbody, nullptr);
    EXPECT_EQ(onCrate.transform, &floor->transform());
    EXPECT_EQ(onCrate.thisCollider, crate->GetComponent<Collider>());
    EXPECT_GT(onCrate.normal.y, 0.9f);             // away from the floor, towards the crate
    EXPECT_GT(onCrate.relativeVelocity.y, 4.0f);   // the floor came up at ~sqrt(2 g 1.5) m/s
    EXPECT_NEAR(onCrate.point.y, 0.0f, 0.05f);

    const Collision& onFloor = floorLog->First("CollisionEnter")->collision;
    // The floor receives the same contact mirrored: the other side is now the crate with its body,
    // and both normal and relative velocity change sign.
    EXPECT_EQ(onFloor.collider, crate->GetComponent<Collider>());
    EXPECT_EQ(onFloor.rigidbody, rb);
    EXPECT_LT(onFloor.normal.y, -0.9f);
    EXPECT_LT(onFloor.relativeVelocity.y, -4.0f);

    // At y = 5 the crate's bottom is 4.5 m above the floor. It cannot fall back within two steps,
    // so no second enter can follow the exit.
    crate->transform().SetPosition({0, 5, 0});  // lifted off by hand
    Steps(engine, 2);
    EXPECT_EQ(crateLog->Changes(), (Lines{"CollisionEnter", "CollisionExit"}));
    EXPECT_EQ(floorLog->Changes(), (Lines{"CollisionEnter", "CollisionExit"}));
}

TEST_F(ContactCallbackTest, ChildColliderOfACompoundBodyReportsToItsObjectAndTheBodys) {
    Floor();
    GameObject* cart = GameObject::Create("Cart");
    cart->transform().SetPosition({0, 2, 0});
    auto* rb = cart->AddComponent<Rigidbody>();
    auto* cartLog = cart->AddComponent<ContactLog>();
    GameObject* wheel = GameObject::Create("Wheel");
    wheel->transform().SetParent(&cart->transform());
    wheel->transform().SetLocalPosition({0, -0.5f, 0});
    // The parent is set before the collider is added, so the collider finds the cart's body on
    // creation and no step is needed before the check below.
    auto* wheelCollider = wheel->AddComponent<SphereCollider>();  // goes live under the body: carried at once
    auto* wheelLog = wheel->AddComponent<ContactLog>();
    ASSERT_EQ(wheelCollider->attachedRigidbody(), rb);
    Steps(engine, 100);

    for (ContactLog* log : {cartLog, wheelLog}) {
        ASSERT_EQ(log->Count("CollisionEnter"), 1);
        // The cart has no collider of its own. Its log must still name the wheel's collider as
        // thisCollider, which tells a compound body which of its parts was hit.
        EXPECT_EQ(log->First("CollisionEnter")->collision.thisCollider, wheelCollider);
        EXPECT_EQ(log->First("CollisionEnter")->collision.gameObject->name(), "Floor");
    }
    // The wheel starts at y = 2 - 0.5 = 1.5 and comes to rest one default radius, 0.5, above the
    // floor.
    EXPECT_NEAR(wheel->transform().position().y, 0.5f, 0.03f);
}

struct IgnoreCase {
    const char* name;
    // A plain function pointer is enough because the lambdas passed in capture nothing.
    void (*ignore)(Collider& crate, Collider& floor);
};

class IgnoredPairs : public ::testing::TestWithParam<IgnoreCase> {
protected:
    Engine engine;
};

TEST_P(IgnoredPairs, NeverTouchNorReport) {
    GameObject* floor = Floor();
    floor->SetLayer(9);
    auto* floorLog = floor->AddComponent<ContactLog>();
    GameObject* crate = Box("Crate", {0, 1, 0}, {1, 1, 1}, true);
    crate->SetLayer(8);
    auto* crateLog = crate->AddComponent<ContactLog>();
    // The crate starts with a gap of 0.5 m to the floor, so this one step cannot bring them into
    // contact before the pair is ignored, and both logs are still empty.
    Steps(engine, 1);  // the layers are picked up at the step
    GetParam().ignore(*crate->GetComponent<Collider>(), *floor->GetComponent<Collider>());
    Steps(engine, 60);
    // A crate held by the floor would rest at y = 0.5. Free fall for about 1.2 s takes it roughly
    // 7 m down, well past the limit.
    EXPECT_LT(crate->transform().position().y, -2.0f) << "fell through";
    EXPECT_TRUE(floorLog->entries.empty());
    EXPECT_TRUE(crateLog->entries.empty());
}

// Each case runs as its own test with a fresh engine. The last argument turns the case name into
// the test's suffix, so names must be unique and made of characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Physics, IgnoredPairs,
    ::testing::Values(IgnoreCase{"Pair",
                                 [](Collider& a, Collider& b) {
                                     Physics::IgnoreCollision(a, b);
                                     EXPECT_TRUE(Physics::GetIgnoreCollision(a, b));
                                 }},
                      IgnoreCase{"Layers",
                                 [](Collider&, Collider&) {
                                     Physics::IgnoreLayerCollision(8, 9);
                                     // The layers are asked for in the reverse order to show that
                                     // the setting holds both ways round.
                                     EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactCallbackTest, IgnoredPairSurvivesAResizeButNotADisable) {
    Floor();
    GameObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, true);
    GameObject* lid = Box("Lid", {0, 3, 0}, {1, 1, 1}, true);
    auto* crateCollider = crate->GetComponent<BoxCollider>();
    auto* lidCollider = lid->GetComponent<BoxCollider>();
    Physics::IgnoreCollision(*crateCollider, *lidCollider);
    // Only width and depth grow. The height stays 1, so the resting heights expected below, 0.5
    // and 1.5, still apply.
    crateCollider->SetSize({1.2f, 1, 1.2f});  // rebuilt in the world
    Steps(engine, 100);
    // The lid ends at floor level in the same place as the crate, which is possible only while the
    // pair is still ignored.
    EXPECT_NEAR(lid->transform().position().y, 0.5f, 0.05f) << "passed through the crate";

    // No step runs between the two calls: disabling alone is enough to forget the ignored pair.
    lidCollider->SetEnabled(false);
    lidCollider->SetEnabled(true);
    EXPECT_FALSE(Physics::GetIgnoreCollision(*crateCollider, *lidCollider));
    // The lid still overlaps the crate here. It has to be lifted out before the next step, now
    // that the two collide again; it then rests at 1 + 0.5 = 1.5.
    lid->transform().SetPosition({0, 3, 0});
    Steps(engine, 100);
    EXPECT_NEAR(lid->transform().position().y, 1.5f, 0.05f) << "lands on the crate now";
}

TEST_F(ContactCallbackTest, CallbackDestroyingTheOtherObjectSilencesItsSide) {
    GameObject* floor = Floor();
    GameObject* crate = Box("Crate", {0, 1, 0}, {1, 1, 1}, true);
    // Each side destroys the other on contact: whichever hears first silences the other.
    int heard[4] = {};  // floor first, floor second, crate first, crate second
    // Logs 0 and 1 sit on the floor, 2 and 3 on the crate. The even one of each pair is added
    // first and destroys the other object.
    GameObject* owners[4] = {floor, floor, crate, crate};
    for (int i = 0; i < 4; ++i) {
        auto* log = owners[i]->AddComponent<ContactLog>();
        const bool destroys = i % 2 == 0;
        // The index and the flag are captured by value because they end with the loop iteration,
        // long before the callback runs.
        log->onCollisionEnter = [&heard, i, destroys](ContactLog&, const Collision& c) {
            ++heard[i];
            if (destroys) Destroy(c.gameObject);
        };
    }
    Steps(engine, 60);
    // If the floor is told first, log 0 destroys the crate and log 1 still hears, giving 1, 1, 0,
    // 0. If the crate is first, it is 0, 0, 1, 1. The test accepts either order.
    EXPECT_EQ(heard[0] + heard[2], 1);
    // The destroying side's later components still hear of it; the destroyed side's do not.
    EXPECT_EQ(heard[0], heard[1]);
    EXPECT_EQ(heard[2], heard[3]);
}

TEST_F(ContactCallbackTest, CallbackDestroyingItsOwnObjectSkipsTheRestOfItsComponents) {
    Floor();
    GameObject* crate = Box("Crate", {0, 1, 0}, {1, 1, 1}, true);
    auto* first = crate->AddComponent<ContactLog>();
    first->onCollisionEnter = [](ContactLog& self, const Collision&) { Destroy(&self.gameObject()); };
    auto* second = crate->AddComponent<ContactLog>();
    // The raw pointers must not be used once the crate is destroyed, so handles, which then test
    // false, are taken beforehand.
    Handle<ContactLog> firstHandle(first), secondHandle(second);
    bool secondHeard = false;
    second->onCollisionEnter = [&](ContactLog&, const Collision&) { secondHeard = true; };
    Steps(engine, 60);
    EXPECT_FALSE(secondHeard);
    EXPECT_FALSE(firstHandle);
    // The probe sphere spans y = 0.2 to 0.8, clear of the floor's top at 0, so a hit could only be
    // the crate's collider left behind.
    EXPECT_EQ(Physics::OverlapSphere({0, 0.5f, 0}, 0.3f).size(), 0u);
}

} // namespace
