/*
 * Checks the world's spatial queries (rays, sphere casts and sphere overlaps) against hand-placed
 * shapes whose surfaces can be worked out on paper. The larger tests are table driven: a row holds
 * a query and its expected result, and one loop runs the rows with the row's name added to any
 * failure message. Expected colliders are named by the ids handed back while the world was filled.
 * Nothing here steps the simulation, so the queries must answer from bodies exactly as they were
 * just created or moved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "tests/engine/physics/PhysicsTestUtil.h"

using namespace engine;
using namespace physics_test;

namespace {

// Known layout along +X from (0, 1, 0):
//   trigger slab  faces x = 1.5 (layer 0)
//   wall A        faces x = 4.5 (layer 1)
//   wall B        faces x = 7.5 (layer 0)
// plus a floor (top y = 0) and a sphere of radius 1 at (0, 1, 5) on layer 2.
class RayLayout : public ::testing::Test {
protected:
    // Sizes are full extents, so a near face lies half a width before the centre: wall A is
    // centred at x = 5 and 1 wide, hence 4.5. The slab and walls span y 0 to 4 and z -2 to 2,
    // across a ray at y = 1, z = 0, while the ball spans z 4 to 6 and stays out of its way.
    // GoogleTest makes a new fixture per test, so each one gets its own world.
    void SetUp() override {
        floor = AddFloor(world).collider;
        trigger = AddBox(world, BodyType::Static, {2, 2, 0}, {1, 4, 4}, 0, true).collider;
        // The 11 is user data; the other colliders keep 0, so finding 11 in a hit shows that it
        // came from this wall.
        wallA = AddBox(world, BodyType::Static, {5, 2, 0}, {1, 4, 4}, 1, false, 11).collider;
        wallB = AddBox(world, BodyType::Static, {8, 2, 0}, {1, 4, 4}, 0).collider;
        ball = AddSphere(world, BodyType::Static, {0, 1, 5}, 1.0f, 2).collider;
    }
    PhysicsWorld world;
    ColliderId floor, trigger, wallA, wallB, ball;
};

struct RayCase {
    const char* name;
    glm::vec3 origin, dir;
    float maxDistance;
    uint32_t mask;
    bool hitTriggers;
    // Used directly as an array index, so the order must match both the enum and the ids array in
    // RaycastTable. Rows that expect no hit leave distance and normal unread.
    int expect;  // index into {none, trigger, wallA, wallB, floor, ball}
    float distance;
    glm::vec3 normal;
};

} // namespace

TEST_F(RayLayout, RaycastTable) {
    enum { None, Trigger, WallA, WallB, Floor, Ball };
    const uint32_t all = ~0u;
    // The mask has one bit per layer: ~(1u << 1) clears layer 1, which removes wall A and leaves
    // wall B at 7.5. The limits 4.4 and 4.6 bracket wall A's face at 4.5. The ray from x = 5
    // starts within wall A (4.5 to 5.5), so it must report wall B after 7.5 - 5 = 2.5.
    const RayCase cases[] = {
        {"nearest of two walls, trigger skipped", {0, 1, 0}, {1, 0, 0}, 100, all, false, WallA, 4.5f, {-1, 0, 0}},
        {"layer mask skips the nearer wall", {0, 1, 0}, {1, 0, 0}, 100, ~(1u << 1), false, WallB, 7.5f, {-1, 0, 0}},
        {"triggers when asked", {0, 1, 0}, {1, 0, 0}, 100, all, true, Trigger, 1.5f, {-1, 0, 0}},
        {"max distance falls short", {0, 1, 0}, {1, 0, 0}, 4.4f, all, false, None, 0, {}},
        {"max distance just reaches", {0, 1, 0}, {1, 0, 0}, 4.6f, all, false, WallA, 4.5f, {-1, 0, 0}},
        {"unnormalised direction", {0, 1, 0}, {3, 0, 0}, 100, all, false, WallA, 4.5f, {-1, 0, 0}},
        {"straight up into the sky", {0, 1, 0}, {0, 1, 0}, 100, all, false, None, 0, {}},
        {"down onto the floor", {0, 3, -3}, {0, -1, 0}, 100, all, false, Floor, 3.0f, {0, 1, 0}},
        {"sphere surface", {0, 1, 0}, {0, 0, 1}, 100, all, false, Ball, 4.0f, {0, 0, -1}},
        {"empty mask", {0, 1, 0}, {1, 0, 0}, 100, 0u, true, None, 0, {}},
        {"starting inside a wall ignores it", {5, 1, 0}, {1, 0, 0}, 100, all, false, WallB, 2.5f, {-1, 0, 0}},
        {"zero direction", {0, 1, 0}, {0, 0, 0}, 100, all, false, None, 0, {}},
    };
    // Slot 0 only fills the place of None, so that the enum values line up; the loop moves on
    // before it would be read.
    const ColliderId ids[] = {ColliderId{}, trigger, wallA, wallB, floor, ball};
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto hit = world.Raycast(c.origin, c.dir, c.maxDistance, c.mask, c.hitTriggers);
        // Leaving the row here also keeps the zero direction away from the normalize below, which
        // would give NaN.
        if (c.expect == None) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        // A failed ASSERT returns from the whole test, so the hit is not dereferenced when empty,
        // but the remaining rows do not run either.
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider, ids[c.expect]);
        EXPECT_EQ(hit->body, world.GetColliderBody(ids[c.expect]));
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        EXPECT_NEAR(glm::length(hit->normal - c.normal), 0.0f, 1e-3f);
        // Distance is in world units, not in multiples of dir: {3, 0, 0} must still give 4.5 and
        // the point (4.5, 1, 0).
        glm::vec3 expectedPoint = c.origin + glm::normalize(c.dir) * c.distance;
        EXPECT_NEAR(glm::length(hit->point - expectedPoint), 0.0f, 1e-3f);
    }
    // Relies on the default mask and trigger arguments: they must let layer 1 through and skip the
    // trigger slab, which would otherwise be the nearest hit with user data 0.
    auto a = world.Raycast({0, 1, 0}, {1, 0, 0}, 100);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->userData, 11u);
}

TEST_F(RayLayout, RaycastAllSortedByDistance) {
    // The ray runs parallel to the floor, 1 above it, and passes the ball, so just the slab and
    // the two walls are on its path.
    auto hits = world.RaycastAll({0, 1, 0}, {1, 0, 0}, 100, ~0u, true);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider, trigger);
    EXPECT_EQ(hits[1].collider, wallA);
    EXPECT_EQ(hits[2].collider, wallB);
    EXPECT_NEAR(hits[0].distance, 1.5f, 1e-3f);
    EXPECT_NEAR(hits[2].distance, 7.5f, 1e-3f);

    // The shorter ray ends before wall B at 7.5, and the default arguments drop the trigger at
    // 1.5, which leaves wall A. Assigning to hits also replaces the three earlier results.
    hits = world.RaycastAll({0, 1, 0}, {1, 0, 0}, 6.0f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider, wallA);
}

TEST_F(RayLayout, SphereCastStopsWithClearance) {
    // The sphere's lowest point is y = 0.5, so the floor does not interfere. Had the trigger
    // counted, the cast would have stopped at 1.5 - 0.5 = 1.0.
    auto hit = world.SphereCast({0, 1, 0}, 0.5f, {1, 0, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, wallA);
    EXPECT_NEAR(hit->distance, 4.0f, 1e-2f);  // centre stops one radius before the face
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-2f);

    // Starting against the floor and moving away from it does not count.
    auto up = world.SphereCast({0, 0.5f, -3}, 0.5f, {0, 1, 0}, 10);
    EXPECT_FALSE(up.has_value());
    // A sphere that fits under nothing misses.
    EXPECT_FALSE(world.SphereCast({0, 1, -3}, 0.5f, {-1, 0, 0}, 5).has_value());
}

// Several rows place the query sphere where bounding boxes overlap but the real surfaces do not,
// so a broad test on boxes alone would report too much.
TEST(PhysicsQuery, OverlapSphereUsesExactShapes) {
    PhysicsWorld world;
    ColliderId cube = AddBox(world, BodyType::Static, {0, 0, 0}, {2, 2, 2}).collider;  // corner at (1,1,1)
    ColliderId trigger = AddSphere(world, BodyType::Static, {5, 0, 0}, 1.0f, 0, true).collider;
    ColliderId capsule;
    {
        BodyDesc bd;
        bd.type = BodyType::Static;
        bd.position = {0, 0, 5};
        BodyId b = world.CreateBody(bd);
        ColliderDesc cd;
        cd.shape = ColliderShape::Capsule;
        cd.radius = 0.5f;
        // Total height including the caps: the cap centres sit at y = 1 and y = -1 and the tips at
        // 1.5 and -1.5. The axis is left at its default, which the cap rows need to be Y.
        cd.height = 3.0f;
        cd.layer = 3;
        capsule = world.AddCollider(b, cd);
    }
    // A dynamic body with two boxes 3 m apart: only the touched child is reported.
    ColliderId left, right;
    {
        BodyDesc bd;
        bd.position = {10, 0, 0};
        bd.useGravity = false;
        BodyId b = world.CreateBody(bd);
        ColliderDesc cd;
        // Size and shape stay at their defaults; the rows below need a unit box, so this child
        // spans z -2 to -1 and the other 1 to 2.
        cd.center = {0, 0, -1.5f};
        left = world.AddCollider(b, cd);
        cd.center = {0, 0, 1.5f};
        right = world.AddCollider(b, cd);
    }

    struct Case {
        const char* name;
        glm::vec3 centre;
        float radius;
        uint32_t mask;
        bool triggers;
        std::vector<ColliderId> expect;
    };
    const glm::vec3 nearCorner(1.5f, 1.5f, 1.5f);  // 0.866 from the corner
    // At radius 0.75 the query's bounds reach down to 0.75 on each axis, inside the cube's bounds,
    // yet 0.75 is less than 0.866. For the missed cap, the centre is (0.45, 0.35, 0.45) from the
    // cap centre, or 0.726 away, more than 0.5 + 0.18 = 0.68, although the point lies inside the
    // capsule's bounding box. At z = 2.2, radius 0.3 reaches 1.9 and touches only the child ending
    // at 2.
    const Case cases[] = {
        {"box corner just inside", nearCorner, 0.95f, ~0u, true, {cube}},
        {"bounding boxes overlap, shapes do not", nearCorner, 0.75f, ~0u, true, {}},
        {"trigger included", {5, 0, 1.5f}, 0.6f, ~0u, true, {trigger}},
        {"trigger excluded", {5, 0, 1.5f}, 0.6f, ~0u, false, {}},
        {"capsule cap reached", {0, 1.9f, 5}, 0.45f, ~0u, true, {capsule}},
        {"capsule cap missed", {0.45f, 1.35f, 5.45f}, 0.18f, ~0u, true, {}},
        {"capsule filtered by layer", {0, 0, 5}, 0.1f, ~(1u << 3), true, {}},
        {"one child of a compound", {10, 0, 2.2f}, 0.3f, ~0u, true, {right}},
        {"both children", {10, 0, 0}, 1.1f, ~0u, true, {left, right}},
    };
    std::vector<ColliderId> out{ColliderId{99, 99}};  // stale content must be cleared
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.OverlapSphere(c.centre, c.radius, c.mask, out, c.triggers);
        std::vector<ColliderId> expect = c.expect;
        // Only the expected list is sorted, so the comparison also requires OverlapSphere to
        // return its results in ascending index order.
        auto less = [](ColliderId x, ColliderId y) { return x.index < y.index; };
        std::sort(expect.begin(), expect.end(), less);
        EXPECT_EQ(out, expect);
    }
}

TEST(PhysicsQuery, QueriesSeeBodiesMovedSinceTheLastStep) {
    PhysicsWorld world;
    Built box = AddBox(world, BodyType::Dynamic, {0, 0, 0}, {1, 1, 1});
    world.SetPosition(box.body, {0, 0, 10});
    // No step follows SetPosition. The unit box now has its near face at 10 - 0.5 = 9.5.
    auto hit = world.Raycast({0, 0, 0}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
    std::vector<ColliderId> out;
    // This sphere lies where the box was created, so a stale position would show up as a result.
    world.OverlapSphere({0, 0, 0}, 0.5f, ~0u, out);
    EXPECT_TRUE(out.empty());
}

// NaN and a negative radius must throw, while a negative ray length is accepted and simply hits
// nothing.
TEST(PhysicsQuery, RejectsMalformedInput) {
    PhysicsWorld world;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(world.Raycast({nan, 0, 0}, {1, 0, 0}, 10), std::invalid_argument);
    EXPECT_THROW(world.Raycast({0, 0, 0}, {1, 0, 0}, nan), std::invalid_argument);
    std::vector<ColliderId> out;
    EXPECT_THROW(world.OverlapSphere({0, 0, 0}, -1.0f, ~0u, out), std::invalid_argument);
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {1, 0, 0}, -5.0f).has_value());
}

// Rays meet boxes, spheres and capsules (alone, turned, or children of one body) where
// the shapes really are: distances and normals to a tenth of a millimetre, a ray that
// starts inside a shape passes out of it, and the child that was hit is the one reported.
TEST(PhysicsQuery, RaysMeetShapesExactly) {
    PhysicsWorld world;
    const glm::quat turned = glm::angleAxis(0.5f, glm::normalize(glm::vec3(0, 1, 1)));
    ColliderId sphere = AddSphere(world, BodyType::Static, {0, 0, 0}, 1.0f).collider;
    ColliderId box = AddBox(world, BodyType::Static, {0, 0, 10}, {2, 4, 6}, 0, false, 0, turned).collider;
    // Builds a static capsule whose long axis is chosen by index, 0 for X and 1 for Y. The shapes
    // stand 10 apart along Z, so each ray in the table has one body to deal with.
    auto addCapsule = [&](glm::vec3 at, int axis) {
        BodyDesc bd;
        bd.type = BodyType::Static;
        bd.position = at;
        BodyId b = world.CreateBody(bd);
        ColliderDesc cd;
        cd.shape = ColliderShape::Capsule;
        cd.radius = 0.5f;
        cd.height = 3.0f;  // cylinder of 2 between the caps
        cd.direction = axis;
        return world.AddCollider(b, cd);
    };
    ColliderId upright = addCapsule({0, 0, 20}, 1);
    ColliderId lying = addCapsule({0, 0, 30}, 0);
    ColliderId left, right;
    {
        BodyDesc bd;
        bd.position = {0, 0, 40};
        bd.useGravity = false;
        BodyId b = world.CreateBody(bd);
        ColliderDesc cd;
        cd.center = {-1.5f, 0, 0};
        left = world.AddCollider(b, cd);
        cd.center = {1.5f, 0, 0};
        right = world.AddCollider(b, cd);
    }
    // The turned box's face that a ray along -x meets first, worked out by hand: the
    // box's +x face normal turned.
    const glm::vec3 boxNormal = turned * glm::vec3(1, 0, 0);

    struct Case {
        const char* name;
        glm::vec3 origin, dir;
        std::optional<ColliderId> expect;
        float distance;
        glm::vec3 normal;
    };
    // Half the chord through the unit sphere at offsets 0.2 and 0.1: the root of 0.95, about
    // 0.975, so the ray from x = -5 enters after about 4.025.
    const float side = std::sqrt(1.0f - 0.2f * 0.2f - 0.1f * 0.1f);
    // For the cap hit off its axis, x = 0.3 on a radius of 0.5 gives a rise of 0.4 above the cap
    // centre at y = 1. The surface is at 1.4, the distance is 3.6 and the normal is (0.3, 0.4) /
    // 0.5 = (0.6, 0.8). The two children leave x from -1 to 1 open, so the ray at x = 0 passes
    // through.
    const Case cases[] = {
        {"sphere off centre", {-5, 0.2f, 0.1f}, {1, 0, 0}, sphere, 5 - side, {-side, 0.2f, 0.1f}},
        {"sphere grazed", {-5, 0.999f, 0}, {1, 0, 0}, sphere, 5 - std::sqrt(1 - 0.999f * 0.999f),
         {-std::sqrt(1 - 0.999f * 0.999f), 0.999f, 0}},
        {"sphere missed", {-5, 1.001f, 0}, {1, 0, 0}, std::nullopt, 0, {}},
        {"start inside the sphere", {0.2f, 0.1f, 0}, {1, 0, 0}, std::nullopt, 0, {}},
        {"capsule side", {-5, 0.3f, 20.1f}, {1, 0, 0}, upright, 5 - std::sqrt(0.25f - 0.01f),
         {-std::sqrt(0.25f - 0.01f) / 0.5f, 0, 0.1f / 0.5f}},
        {"capsule top cap", {0, 5, 20}, {0, -1, 0}, upright, 5 - 1.5f, {0, 1, 0}},
        {"capsule cap off its axis", {0.3f, 5, 20}, {0, -1, 0}, upright, 5 - (1 + 0.4f), {0.6f, 0.8f, 0}},
        {"capsule along x, end on", {5, 0, 30}, {-1, 0, 0}, lying, 5 - 1.5f, {1, 0, 0}},
        {"start inside the capsule", {0, 0.9f, 20}, {0, 1, 0}, std::nullopt, 0, {}},
        {"turned box", glm::vec3(0, 0, 10) + boxNormal * 5.0f, -boxNormal, box, 4, boxNormal},
        {"right child of a body", {5, 0, 40}, {-1, 0, 0}, right, 3, {1, 0, 0}},
        {"left child from below", {-1.5f, -5, 40}, {0, 1, 0}, left, 4.5f, {0, -1, 0}},
        {"between the children", {0, -5, 40}, {0, 1, 0}, std::nullopt, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto hit = world.Raycast(c.origin, c.dir, 50);
        // Once both sides agree, the single check of hit below also covers dereferencing c.expect.
        ASSERT_EQ(hit.has_value(), c.expect.has_value());
        if (!hit) continue;
        EXPECT_EQ(hit->collider, *c.expect);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        EXPECT_NEAR(glm::distance(hit->normal, glm::normalize(c.normal)), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::distance(hit->point, c.origin + glm::normalize(c.dir) * c.distance), 0.0f, 1e-4f);
    }
}
