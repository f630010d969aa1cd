// Collider changes are applied to Bullet in one go before the world is next used,
// and only moving objects get new bounds each step. Both must be invisible: a batch
// behaves like the same changes made one at a time, and nothing is found where it
// no longer is.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/physics/PhysicsTestUtil.h"

using namespace physics_test;

namespace {

ColliderDesc BoxAt(glm::vec3 centre, glm::vec3 size, bool trigger = false) {
    ColliderDesc d;
    d.size = size;
    d.center = centre;
    d.isTrigger = trigger;
    return d;
}

// A dynamic compound of three boxes (and a trigger) dropped onto the floor. With
// `settleBetween`, every change is followed by a query, so it is applied at once.
glm::vec3 DropCompound(bool settleBetween, glm::vec3& centreOfMass) {
    PhysicsWorld world;
    AddFloor(world);
    BodyDesc bd;
    bd.position = {0, 3, 0};
    BodyId body = world.CreateBody(bd);
    const std::vector<ColliderDesc> parts = {BoxAt({0, 0, 0}, {2, 1, 1}), BoxAt({2, 0, 0}, {1, 1, 1}),
                                             BoxAt({0, 1, 0}, {1, 1, 3}), BoxAt({0, 0, 0}, {4, 4, 4}, true)};
    for (const ColliderDesc& d : parts) {
        world.AddCollider(body, d);
        if (settleBetween) world.Raycast({-10, 0, 0}, {1, 0, 0}, 1);
    }
    ColliderId extra = world.AddCollider(body, BoxAt({-3, 0, 0}, {1, 1, 1}));
    if (settleBetween) world.Raycast({-10, 0, 0}, {1, 0, 0}, 1);
    world.RemoveCollider(extra);
    centreOfMass = world.GetCenterOfMass(body);
    for (int i = 0; i < 60; ++i) world.Step(0.02f);
    return world.GetPosition(body);
}

TEST(PhysicsColliderBatch, ChangesAppliedTogetherMatchChangesAppliedOneByOne) {
    glm::vec3 batchCentre, singleCentre;
    const glm::vec3 batch = DropCompound(false, batchCentre);
    const glm::vec3 single = DropCompound(true, singleCentre);
    EXPECT_NEAR(glm::length(batchCentre - singleCentre), 0.0f, 1e-5f);
    // Volumes 2, 1 and 3 at x = 0, 2 and 0: the centre of mass is at x = 1/3 (y = 3.5).
    EXPECT_NEAR(batchCentre.x, 1.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(batchCentre.y, 3.5f, 1e-4f);
    EXPECT_LT(batch.y, 1.0f);  // it fell and landed
    EXPECT_NEAR(glm::length(batch - single), 0.0f, 1e-4f);
}

TEST(PhysicsColliderBatch, QueriesSeeEveryChangeMadeSinceTheLastStep) {
    PhysicsWorld world;
    BodyDesc bd;
    bd.type = BodyType::Static;
    BodyId wall = world.CreateBody(bd);
    std::vector<ColliderId> boxes;
    for (int i = 0; i < 50; ++i) boxes.push_back(world.AddCollider(wall, BoxAt({i * 2.0f, 0, 0}, {1, 1, 1})));
    ColliderId trigger = world.AddCollider(wall, BoxAt({0, 0, 5}, {1, 1, 1}, true));

    // Added: the last box is hit without a step in between.
    auto last = world.Raycast({98, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->collider, boxes.back());
    EXPECT_TRUE(world.Raycast({0, 10, 5}, {0, -1, 0}, 20, ~0u, true));

    // Removed, and the slots taken by colliders of another body before anything
    // looks: the old shapes are not found, the new ones are.
    world.RemoveCollider(boxes.back());
    world.RemoveCollider(trigger);
    Built other = AddBox(world, BodyType::Static, {0, 0, 40}, {1, 1, 1});
    Built another = AddBox(world, BodyType::Static, {0, 0, 50}, {1, 1, 1});
    EXPECT_FALSE(world.Raycast({98, 10, 0}, {0, -1, 0}, 20));
    EXPECT_FALSE(world.Raycast({0, 10, 5}, {0, -1, 0}, 20, ~0u, true));
    auto hit = world.Raycast({0, 10, 40}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, other.collider);
    EXPECT_TRUE(world.Raycast({0, 10, 50}, {0, -1, 0}, 20));

    // Disabled and moved to another layer, then stepped.
    world.SetColliderEnabled(boxes[0], false);
    world.SetColliderLayer(boxes[1], 5);
    world.Step(0.02f);
    auto first = world.Raycast({0, 10, 0}, {0, -1, 0}, 20);
    EXPECT_FALSE(first);
    EXPECT_FALSE(world.Raycast({2, 10, 0}, {0, -1, 0}, 20, ~(1u << 5)));
    EXPECT_TRUE(world.Raycast({2, 10, 0}, {0, -1, 0}, 20, 1u << 5));

    // A body destroyed while it waits for its changes takes them with it.
    world.AddCollider(another.body, BoxAt({0, 0, 3}, {1, 1, 1}));
    world.DestroyBody(another.body);
    world.Step(0.02f);
    EXPECT_FALSE(world.Raycast({0, 10, 50}, {0, -1, 0}, 20));
    EXPECT_FALSE(world.Raycast({0, 10, 53}, {0, -1, 0}, 20));
}

TEST(PhysicsColliderBatch, ObjectsMovedByHandAreFoundWhereTheyWentNotWhereTheyWere) {
    PhysicsWorld world;
    AddFloor(world);
    Built post = AddBox(world, BodyType::Static, {5, 1, 0}, {1, 2, 1});
    Built ball = AddSphere(world, BodyType::Dynamic, {-5, 0.5f, 0}, 0.5f);
    for (int i = 0; i < 300 && !world.IsSleeping(ball.body); ++i) world.Step(0.02f);
    ASSERT_TRUE(world.IsSleeping(ball.body));

    world.SetPosition(post.body, {5, 1, 10});
    world.SetPosition(ball.body, {-5, 0.5f, 10});
    for (int round = 0; round < 2; ++round) {  // before and after a step
        EXPECT_FALSE(world.Raycast({5, 10, 0}, {0, -1, 0}, 8.5f));
        auto postHit = world.Raycast({5, 10, 10}, {0, -1, 0}, 8.5f);
        ASSERT_TRUE(postHit);
        EXPECT_EQ(postHit->collider, post.collider);
        EXPECT_FALSE(world.Raycast({-5, 10, 0}, {0, -1, 0}, 9.7f));
        auto ballHit = world.Raycast({-5, 10, 10}, {0, -1, 0}, 9.7f);
        ASSERT_TRUE(ballHit);
        EXPECT_EQ(ballHit->collider, ball.collider);
        world.Step(0.02f);
    }
}

} // namespace
