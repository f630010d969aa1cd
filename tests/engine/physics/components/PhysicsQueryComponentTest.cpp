// Scene queries through engine::Physics, answered with Collider components.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/physics/components/CapsuleCollider.h"
#include "engine/physics/components/Physics.h"
#include "tests/engine/physics/components/PhysicsSceneSupport.h"

using namespace physics_scene;

namespace {

// Places colliders at known positions, asks engine::Physics for rays, line casts, overlaps and
// sphere casts, and checks which components come back and at what distance. New colliders are
// queried without running a frame, whereas transform and layer changes made afterwards are
// followed by a step or by SyncTransforms before the tests expect to see them. Expected distances
// follow from the geometry: the position of the centre less half the scaled size. The
// parameterised part repeats one ray against several collider shapes under uneven scales.
struct PhysicsQueryComponentTest : ::testing::Test {
    Engine engine;
};

// Compares pointers, so it asks for this very component, and spares the overlap tests from relying
// on the order of the results.
bool Contains(const std::vector<Collider*>& list, const Collider* c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

TEST_F(PhysicsQueryComponentTest, RaycastReturnsTheNearestColliderWithItsBodyAndTransform) {
    GameObject* wall = Box("Wall", {0, 0, 10}, {4, 4, 1});
    GameObject* cart = GameObject::Create("Cart");
    cart->transform().SetPosition({0, 0, 5});
    auto* rb = cart->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    GameObject* panel = GameObject::Create("Panel");
    panel->transform().SetParent(&cart->transform());
    panel->transform().SetLocalPosition({0, 0, 0});
    // The cart has the body and the panel the collider, which lets the checks below tell apart the
    // fields taken from the body and those taken from the collider.
    auto* panelCollider = panel->AddComponent<BoxCollider>();

    auto hit = Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, panelCollider);
    EXPECT_EQ(hit->rigidbody, rb);
    EXPECT_EQ(hit->transform, &cart->transform());  // the body's, not the child's
    EXPECT_EQ(&hit->gameObject(), panel);
    // The panel's box has the default size 1 and is centred at z = 5, so its front face is at 4.5.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

    // Hits come nearest first: the panel at 4.5, then the wall, whose front face is at 10 - 0.5 =
    // 9.5.
    auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider, panelCollider);
    EXPECT_EQ(all[1].collider, wall->GetComponent<Collider>());
    EXPECT_EQ(all[1].rigidbody, nullptr);
    EXPECT_EQ(all[1].transform, &wall->transform());

    // Into a kept vector: the same hits, the old contents gone, no new storage needed.
    std::vector<RaycastHit> kept(5);
    // The vector starts with five default hits, so a size of 2 shows that they were replaced and
    // not added to.
    Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f, Physics::DefaultRaycastLayers, true, kept);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].collider, panelCollider);
    EXPECT_EQ(kept[1].collider, wall->GetComponent<Collider>());
    const RaycastHit* storage = kept.data();
    // A ray of length 4 ends before the panel at 4.5 and must empty the vector, yet leave its
    // capacity for the next call to fill at the same address.
    Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 4.0f, Physics::DefaultRaycastLayers, true, kept);
    EXPECT_TRUE(kept.empty());
    Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f, Physics::DefaultRaycastLayers, true, kept);
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept.data(), storage);

    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.0f));  // too short
    // The line runs backwards from z = 20, so it meets the far face of the wall at 10.5 before it
    // can reach the panel.
    auto line = Physics::Linecast({0, 0, 20}, {0, 0, 0});
    ASSERT_TRUE(line);
    EXPECT_EQ(line->collider, wall->GetComponent<Collider>());
}

TEST_F(PhysicsQueryComponentTest, LayerMasksTriggersAndTheIgnoreRaycastLayerFilterRays) {
    GameObject* zone = Box("Zone", {0, 0, 3}, {2, 2, 1});
    zone->GetComponent<Collider>()->SetTrigger(true);
    GameObject* hidden = Box("Hidden", {0, 0, 6}, {2, 2, 1});
    hidden->SetLayer(Physics::kIgnoreRaycastLayer);
    GameObject* target = Box("Target", {0, 0, 9}, {2, 2, 1});
    target->SetLayer(8);
    Physics::SyncTransforms();  // layer changes reach the world at the step, or now

    struct Case {
        int mask;
        bool triggers;
        const char* expected;
    };
    // The ray passes Zone at 3, Hidden at 6 and Target at 9. With the default mask and no
    // triggers, Zone is skipped as a trigger and Hidden by its layer, which leaves Target.
    // AllLayers brings Hidden back, bit 8 lets through only Target, and no object is on layer 5.
    const Case cases[] = {
        {Physics::DefaultRaycastLayers, true, "Zone"},
        {Physics::DefaultRaycastLayers, false, "Target"},
        {Physics::AllLayers, false, "Hidden"},
        {1 << 8, true, "Target"},
        {1 << 5, true, nullptr},
    };
    for (const Case& c : cases) {
        auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1}, 50.0f, c.mask, c.triggers);
        // A null name marks a case in which the ray must miss, so there is no hit to look into.
        if (!c.expected) {
            EXPECT_FALSE(hit) << "mask " << c.mask;
            continue;
        }
        ASSERT_TRUE(hit) << "mask " << c.mask;
        EXPECT_EQ(hit->collider->gameObject().name(), c.expected) << "mask " << c.mask << " triggers " << c.triggers;
    }
}

TEST_F(PhysicsQueryComponentTest, OverlapSphereAndSphereCastReturnColliderComponents) {
    GameObject* a = Box("A", {1, 0, 0}, {1, 1, 1});
    GameObject* b = Sphere("B", {-1, 0, 0}, 0.5f, true);
    b->GetComponent<Rigidbody>()->SetUseGravity(false);
    GameObject* far = Box("Far", {10, 0, 0}, {1, 1, 1});
    // Both shapes come within 0.5 of the origin while their centres are 1 away, so a radius of 0.8
    // finds them only if the surface counts and not the centre.
    std::vector<Collider*> found = Physics::OverlapSphere({0, 0, 0}, 0.8f);
    EXPECT_EQ(found.size(), 2u);
    EXPECT_TRUE(Contains(found, a->GetComponent<Collider>()));
    EXPECT_TRUE(Contains(found, b->GetComponent<Collider>()));
    EXPECT_FALSE(Contains(found, far->GetComponent<Collider>()));
    // The top of the far box is at y = 0.5. A sphere of radius 0.5 reaches down to 0.4 from a
    // height of 0.9, but only to 0.6 from 1.1.
    EXPECT_TRUE(Physics::CheckSphere({10, 0.9f, 0}, 0.5f));
    EXPECT_FALSE(Physics::CheckSphere({10, 1.1f, 0}, 0.5f));

    auto cast = Physics::SphereCast({10, 0, -10}, 0.5f, {0, 0, 1}, 20.0f);
    ASSERT_TRUE(cast);
    EXPECT_EQ(cast->collider, far->GetComponent<Collider>());
    // The distance is how far the sphere's centre travels: the box begins at z = -0.5, contact
    // comes with the centre at -1, and -10 to -1 is 9.
    EXPECT_NEAR(cast->distance, 9.0f, 0.02f);
}

TEST_F(PhysicsQueryComponentTest, DestroyedOrDisabledCollidersAreNoLongerFound) {
    GameObject* crate = Box("Crate", {0, 0, 5}, {1, 1, 1});
    GameObject* door = Box("Door", {0, 0, 8}, {1, 1, 1});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));

    Destroy(crate);
    Steps(engine, 1);
    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "Door");
    // The query sphere ends at z = 6 and the door begins at 7.5, so an empty result speaks for the
    // crate alone.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5}, 1.0f).empty());

    door->GetComponent<Collider>()->SetEnabled(false);  // at once, no frame needed
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    door->GetComponent<Collider>()->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    // The collider itself is enabled again at this point, so it is the inactive object that must
    // take it out of the queries.
    door->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
}

TEST_F(PhysicsQueryComponentTest, StaticColliderMovedByHandIsFoundWhereItWentAfterTheStep) {
    GameObject* door = Box("Door", {0, 0, 5}, {1, 1, 1});
    door->transform().SetPosition({0, 0, 7});
    EXPECT_NEAR(Physics::Raycast({0, 0, 0}, {0, 0, 1})->distance, 4.5f, 1e-3f);  // not pushed yet
    Steps(engine, 1);
    // The door's centre is now at 7 and its half depth is 0.5.
    EXPECT_NEAR(Physics::Raycast({0, 0, 0}, {0, 0, 1})->distance, 6.5f, 1e-3f);
    // Tripling the depth moves the front face to 7 - 1.5 = 5.5. SyncTransforms passes this on
    // without advancing the simulation.
    door->transform().SetLocalScale({1, 1, 3});
    Physics::SyncTransforms();
    EXPECT_NEAR(Physics::Raycast({0, 0, 0}, {0, 0, 1})->distance, 5.5f, 1e-3f);
}

// The object's scale applies to every collider shape: the ray meets the surface
// `reach` in front of the centre.
struct ScaleCase {
    const char* name;
    glm::vec3 scale;
    float reach;
    // The lambdas below spell out Collider* as their return type because a function pointer needs
    // an exact match, and a pointer to the derived collider would not convert.
    Collider* (*add)(GameObject&);
};

class ColliderScale : public ::testing::TestWithParam<ScaleCase> {
protected:
    Engine engine;
};

TEST_P(ColliderScale, AppliesToTheShape) {
    const ScaleCase& c = GetParam();
    GameObject* o = GameObject::Create(c.name);
    o->transform().SetPosition({0, 0, 10});
    o->transform().SetLocalScale(c.scale);
    // Position and scale are set before the collider is added, so the shape is created with them
    // and the ray needs no step or sync first.
    Collider* collider = c.add(*o);
    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, collider);
    EXPECT_NEAR(hit->distance, 10.0f - c.reach, 2e-3f);
}

// Box stretches its half size 0.5 by 4 to reach 2. Sphere stays round and takes the largest
// factor, 0.5 * 3 = 1.5, although the ray runs along an unscaled axis. CapsuleAlongZ has half its
// height, 1, doubled to 2, while CapsuleAcross is met from the side, where its radius 0.5 grows by
// 3.
INSTANTIATE_TEST_SUITE_P(
    Physics, ColliderScale,
    ::testing::Values(
        ScaleCase{"Box", {1, 1, 4}, 2.0f, [](GameObject& o) -> Collider* { return o.AddComponent<BoxCollider>(); }},
        ScaleCase{"BoxCentred", {2, 2, 2}, 2.0f,
                  [](GameObject& o) -> Collider* {
                      auto* b = o.AddComponent<BoxCollider>();
                      b->SetCenter({0, 0, -0.5f});  // scaled too: the box spans z = 8..10
                      b->SetSize({1, 1, 1});
                      return b;
                  }},
        ScaleCase{"Sphere", {3, 1, 1}, 1.5f, [](GameObject& o) -> Collider* { return o.AddComponent<SphereCollider>(); }},
        ScaleCase{"CapsuleAlongZ", {1, 1, 2}, 2.0f,
                  [](GameObject& o) -> Collider* {
                      auto* c = o.AddComponent<CapsuleCollider>();
                      c->SetDirection(2);  // height 2 along z, scaled by 2
                      return c;
                  }},
        ScaleCase{"CapsuleAcross", {3, 1, 1}, 1.5f,
                  [](GameObject& o) -> Collider* { return o.AddComponent<CapsuleCollider>(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsQueryComponentTest, BadQueryInputThrows) {
    EXPECT_THROW(Physics::Raycast({NAN, 0, 0}, {0, 0, 1}), std::invalid_argument);
    EXPECT_THROW(Physics::OverlapSphere({0, 0, 0}, -1.0f), std::invalid_argument);
    // Layer 40 has no bit in a 32-bit layer mask, so it is refused although the other layer is
    // valid.
    EXPECT_THROW(Physics::IgnoreLayerCollision(3, 40), std::invalid_argument);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}));  // no direction: nothing to hit
}

} // namespace
