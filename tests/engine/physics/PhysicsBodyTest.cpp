/*
 * Drives a PhysicsWorld through its public calls in fixed 0.02 s steps and checks how bodies fall,
 * rest, sleep and answer forces, stale ids and bad input. Each test builds its own world or
 * worlds, so no state passes from one to the next. The usual path is to create a body, add its
 * colliders, push or move it, step, then read position or velocity back. Expected numbers come
 * from mass, step length and geometry, so a changed shape or step count means working them out
 * again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "tests/engine/physics/PhysicsTestUtil.h"

using namespace engine;
using namespace physics_test;

namespace {
constexpr float kDt = 0.02f;

void StepN(PhysicsWorld& w, int n) {
    for (int i = 0; i < n; ++i) w.Step(kDt);
}
} // namespace

TEST(PhysicsBody, FallingBoxLandsOnTheFloorAndRests) {
    PhysicsWorld world;
    AddFloor(world);
    Built box = AddBox(world, BodyType::Dynamic, {0, 3, 0}, {1, 1, 1});
    // Twenty steps are 0.4 s, in which free fall at 9.81 m/s² covers about 0.8 m: the box should
    // be near y = 2.2, well under the limit of 2.5.
    StepN(world, 20);
    EXPECT_LT(world.GetPosition(box.body).y, 2.5f);  // it does fall
    StepN(world, 130);
    glm::vec3 p = world.GetPosition(box.body);
    EXPECT_NEAR(p.y, 0.5f, 0.01f);
    EXPECT_NEAR(p.x, 0.0f, 0.01f);
    EXPECT_LT(glm::length(world.GetVelocity(box.body)), 0.05f);
    // Still upright.
    glm::vec3 up = world.GetRotation(box.body) * glm::vec3(0, 1, 0);
    EXPECT_GT(up.y, 0.999f);
    StepN(world, 300);
    EXPECT_TRUE(world.IsSleeping(box.body));
    EXPECT_NEAR(world.GetPosition(box.body).y, 0.5f, 0.01f);
}

TEST(PhysicsBody, ForceModes) {
    struct Case {
        ForceMode mode;
        float expectedDeltaV;  // for 10 units along X on a 2 kg body over one 0.02 s step
    };
    // Force and Impulse are divided by the 2 kg mass, while Force and Acceleration are scaled by
    // the 0.02 s step. The results are 0.1, 0.2, 5 and 10 m/s, all different, so a mix-up of two
    // modes cannot pass.
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * kDt},
        {ForceMode::Acceleration, 10.0f * kDt},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        PhysicsWorld world;
        BodyDesc bd;
        bd.mass = 2.0f;
        bd.useGravity = false;
        BodyId b = world.CreateBody(bd);
        world.AddCollider(b, ColliderDesc{});
        world.AddForce(b, {10, 0, 0}, c.mode);
        world.Step(kDt);
        EXPECT_NEAR(world.GetVelocity(b).x, c.expectedDeltaV, 1e-4f);
        // Continuous forces last one step only; impulses are not repeated.
        world.Step(kDt);
        EXPECT_NEAR(world.GetVelocity(b).x, c.expectedDeltaV, 1e-4f);
    }
}

TEST(PhysicsBody, ExplosionForceDirectionAndFalloff) {
    struct Case {
        const char* name;
        glm::vec3 bodyPosition;
        glm::vec3 colliderCenter;  // the centre of mass follows the collider
        float radius;
        float upwards;
        glm::vec3 expectedVelocity;  // 100 N s impulse on 1 kg, explosion at the origin
    };
    // The upwards value of 2 lowers the point the push comes from to (0, -2, 0), so the direction
    // to the body is (3, 2, 0), of length sqrt(13). The strength still uses the real distance of
    // 3: 1 - 3/10 leaves 70 of the 100 N s. That gives about (58.2, 38.8, 0); falloff from the
    // lowered point would leave only 64.
    const float k = 70.0f / std::sqrt(13.0f);
    const Case cases[] = {
        {"straight out, 30% of the way to the edge", {3, 0, 0}, {0, 0, 0}, 10, 0, {70, 0, 0}},
        {"lifted by the upwards modifier", {3, 0, 0}, {0, 0, 0}, 10, 2, {3 * k, 2 * k, 0}},
        {"aimed at the centre of mass", {0, 0, 0}, {0, 0, 3}, 10, 0, {0, 0, 70}},
        {"on the edge of the radius", {10, 0, 0}, {0, 0, 0}, 10, 0, {0, 0, 0}},
        {"beyond the radius", {12, 0, 0}, {0, 0, 0}, 10, 0, {0, 0, 0}},
        {"radius zero reaches everywhere undiminished", {0, 0, -20}, {0, 0, 0}, 0, 0, {0, 0, -100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        BodyDesc bd;
        bd.position = c.bodyPosition;
        bd.useGravity = false;
        BodyId b = world.CreateBody(bd);
        ColliderDesc cd;
        cd.center = c.colliderCenter;
        // The collider has to be in place before the explosion. In the third case the body's
        // origin is on the explosion itself, and only the centre of mass, 3 m along Z, gives the
        // push a direction.
        world.AddCollider(b, cd);
        world.AddExplosionForce(b, 100.0f, {0, 0, 0}, c.radius, c.upwards, ForceMode::Impulse);
        // Read without a step in between: an impulse must show in the velocity at once.
        glm::vec3 v = world.GetVelocity(b);
        EXPECT_NEAR(glm::length(v - c.expectedVelocity), 0.0f, 1e-3f) << v.x << " " << v.y << " " << v.z;
    }
}

TEST(PhysicsBody, ForcesWakeSleepingBodies) {
    PhysicsWorld world;
    AddFloor(world);
    Built box = AddBox(world, BodyType::Dynamic, {0, 0.5f, 0}, {1, 1, 1});
    StepN(world, 200);
    ASSERT_TRUE(world.IsSleeping(box.body));
    world.AddExplosionForce(box.body, 500.0f, {0, 0.5f, -2}, 5.0f, 1.0f, ForceMode::Force);
    EXPECT_FALSE(world.IsSleeping(box.body));
    world.Step(kDt);
    glm::vec3 v = world.GetVelocity(box.body);
    EXPECT_GT(v.z, 0.0f);
    EXPECT_GT(v.y, 0.0f);

    // Moving a sleeping body wakes it too: lifted into the air, it falls.
    StepN(world, 400);
    ASSERT_TRUE(world.IsSleeping(box.body));
    const glm::vec3 rest = world.GetPosition(box.body);
    world.SetPosition(box.body, rest + glm::vec3(0, 2, 0));
    EXPECT_FALSE(world.IsSleeping(box.body));
    // Five steps are 0.1 s. With velocity updated before position, a fall at 9.81 m/s² covers
    // about 0.059 m, only just past the 0.05 m asked for, so fewer steps would fail.
    StepN(world, 5);
    EXPECT_LT(world.GetPosition(box.body).y, rest.y + 1.95f);
}

TEST(PhysicsBody, FrozenAxesHold) {
    PhysicsWorld world;
    BodyDesc bd;
    bd.position = {0, 2, 0};
    bd.freezePosition = {false, true, false};
    bd.freezeRotation = {true, false, true};
    BodyId b = world.CreateBody(bd);
    world.AddCollider(b, ColliderDesc{});
    // Gravity, an upward push, an off-centre hit and a torque on every axis.
    world.AddForce(b, {3, 20, 0}, ForceMode::Impulse);
    // About Y this hit gives 0.5 * 5 = 2.5 one way and the torque below 4 the other way. The
    // remaining 1.5 is what the yaw check sees; equal amounts would cancel out.
    world.AddForceAtPosition(b, {0, 0, 5}, {0.5f, 0.5f, 0}, ForceMode::Impulse);
    world.AddTorque(b, {4, 4, 4}, ForceMode::Impulse);
    StepN(world, 50);
    glm::vec3 p = world.GetPosition(b);
    EXPECT_NEAR(p.y, 2.0f, 1e-4f);
    EXPECT_GT(p.x, 1.0f);
    EXPECT_GT(p.z, 1.0f);
    glm::vec3 up = world.GetRotation(b) * glm::vec3(0, 1, 0);
    EXPECT_GT(up.y, 0.9999f);  // never tipped about X or Z
    glm::vec3 w = world.GetAngularVelocity(b);
    EXPECT_NEAR(w.x, 0.0f, 1e-5f);
    EXPECT_NEAR(w.z, 0.0f, 1e-5f);
    EXPECT_GT(std::abs(w.y), 0.1f);  // yaw is free

    world.SetFrozenAxes(b, glm::bvec3(false), glm::bvec3(false));
    StepN(world, 10);
    EXPECT_LT(world.GetPosition(b).y, 1.9f);
}

TEST(PhysicsBody, DragDividesVelocityByOnePlusDragTimesDt) {
    PhysicsWorld world;
    BodyDesc bd;
    bd.useGravity = false;
    bd.linearDrag = 2.0f;
    BodyId b = world.CreateBody(bd);
    world.AddCollider(b, ColliderDesc{});
    world.SetVelocity(b, {10, 0, 0});
    world.Step(kDt);
    // The expected speed is 10 / 1.04 = 9.6154 m/s. Multiplying by 1 - 0.04 would give 9.6 and an
    // exponential decay 9.608, both outside the tolerance, so this pins down the formula and not
    // just the presence of drag.
    EXPECT_NEAR(world.GetVelocity(b).x, 10.0f / (1.0f + 2.0f * kDt), 1e-4f);
}

TEST(PhysicsBody, MaterialsCombineByAveraging) {
    // Friction: a box sliding at 3 m/s for one second. With the colliders'
    // average (not their product) a frictionless box on a rough floor still stops.
    struct FrictionCase {
        float box, floor;
        bool stops;
    };
    // Only the last case tells averaging from multiplying: 0 and 1 average to 0.5 but multiply to
    // 0. Friction of 0.5 brakes at about 4.9 m/s², which stops 3 m/s in roughly 0.6 s of the one
    // second allowed.
    for (const FrictionCase& c : {FrictionCase{0, 0, false}, FrictionCase{1, 1, true}, FrictionCase{0, 1, true}}) {
        SCOPED_TRACE(c.box * 10 + c.floor);
        PhysicsWorld world;
        Built floor = AddFloor(world);
        world.RemoveCollider(floor.collider);
        ColliderDesc fd;
        fd.size = {40, 1, 40};
        fd.center = {0, -0.5f, 0};
        fd.friction = c.floor;
        world.AddCollider(floor.body, fd);
        BodyDesc bd;
        bd.position = {0, 0.5f, 0};
        BodyId box = world.CreateBody(bd);
        ColliderDesc cd;
        cd.friction = c.box;
        world.AddCollider(box, cd);
        // Lets contact with the floor settle first, so friction acts from the start of the slide.
        StepN(world, 5);
        world.SetVelocity(box, {3, 0, 0});
        StepN(world, 50);
        const float v = world.GetVelocity(box).x;
        if (c.stops) EXPECT_LT(v, 0.05f);
        else EXPECT_GT(v, 2.9f);
    }
    // Bounciness: a ball dropped from 2 m; rebound height relative to the drop.
    struct BounceCase {
        float ball, floor;
        float minRebound, maxRebound;
    };
    // Rebound height goes with the square of the bounciness, so averages of 0, 1 and 0.5 give
    // ideal ratios of 0, 1 and 0.25. In the last case a product would give 0 and the larger value
    // 1, both outside 0.1 to 0.5.
    for (const BounceCase& c : {BounceCase{0, 0, 0.0f, 0.05f}, BounceCase{1, 1, 0.6f, 1.1f}, BounceCase{1, 0, 0.1f, 0.5f}}) {
        SCOPED_TRACE(c.ball * 10 + c.floor);
        PhysicsWorld world;
        BodyDesc fb;
        fb.type = BodyType::Static;
        BodyId floorBody = world.CreateBody(fb);
        ColliderDesc fd;
        fd.size = {40, 1, 40};
        fd.center = {0, -0.5f, 0};
        fd.bounciness = c.floor;
        world.AddCollider(floorBody, fd);
        BodyDesc bd;
        bd.position = {0, 2.5f, 0};
        BodyId ball = world.CreateBody(bd);
        ColliderDesc cd;
        cd.shape = ColliderShape::Sphere;
        cd.radius = 0.5f;
        cd.bounciness = c.ball;
        world.AddCollider(ball, cd);
        bool bounced = false;
        float peak = 0.0f;
        for (int i = 0; i < 150; ++i) {
            world.Step(kDt);
            float vy = world.GetVelocity(ball).y;
            // Rising while still low marks the bounce. The highest clearance is then kept until
            // the ball starts down again, so later bounces are not measured. A ball that never
            // rises leaves peak at 0, which the first case accepts.
            if (!bounced && vy > 0.0f && world.GetPosition(ball).y < 1.0f) bounced = true;
            if (bounced) peak = std::max(peak, world.GetPosition(ball).y - 0.5f);
            if (bounced && vy < 0.0f) break;
        }
        EXPECT_GE(peak / 2.0f, c.minRebound);
        EXPECT_LE(peak / 2.0f, c.maxRebound);
    }
}

TEST(PhysicsBody, KinematicBodies) {
    PhysicsWorld world;
    Built platform = AddBox(world, BodyType::Kinematic, {0, 0, 0}, {2, 0.2f, 2});
    // A moved kinematic body reports the velocity of its motion; a teleport does not.
    world.MoveKinematic(platform.body, {0.1f, 0, 0}, glm::quat(1, 0, 0, 0));
    world.Step(kDt);
    EXPECT_NEAR(world.GetVelocity(platform.body).x, 0.1f / kDt, 1e-3f);
    world.SetPosition(platform.body, {5, 0, 0});
    world.Step(kDt);
    EXPECT_NEAR(glm::length(world.GetVelocity(platform.body)), 0.0f, 1e-4f);
    // Forces and gravity leave it alone.
    world.AddForce(platform.body, {0, 1000, 0}, ForceMode::Impulse);
    world.Step(kDt);
    EXPECT_NEAR(world.GetPosition(platform.body).y, 0.0f, 1e-6f);

    // Sweeping into a ball pushes it.
    Built ball = AddSphere(world, BodyType::Dynamic, {6.6f, 0, 0}, 0.5f, 0, false, 0, false);
    // The platform's edge is at 5 + 1 = 6 and the ball's at 6.6 - 0.5 = 6.1, so two moves of 0.05
    // m close the gap and the rest push at 2.5 m/s. Each target starts from the position actually
    // reached.
    for (int i = 0; i < 10; ++i) {
        glm::vec3 p = world.GetPosition(platform.body);
        world.MoveKinematic(platform.body, p + glm::vec3(0.05f, 0, 0), glm::quat(1, 0, 0, 0));
        world.Step(kDt);
    }
    EXPECT_GT(world.GetVelocity(ball.body).x, 0.5f);

    // Switching to dynamic makes it fall; back to kinematic stops it.
    world.SetKinematic(platform.body, false);
    EXPECT_EQ(world.GetBodyType(platform.body), BodyType::Dynamic);
    StepN(world, 10);
    // Going down also shows that the impulse of 1000 given earlier was dropped and not stored up
    // for the switch to dynamic.
    EXPECT_LT(world.GetPosition(platform.body).y, -0.1f);
    world.SetKinematic(platform.body, true);
    float y = world.GetPosition(platform.body).y;
    StepN(world, 10);
    EXPECT_NEAR(world.GetPosition(platform.body).y, y, 1e-5f);
}

TEST(PhysicsBody, CompoundBodyKeepsItsOriginAndWeighsItsColliders) {
    PhysicsWorld world;
    BodyDesc bd;
    bd.position = {1, 2, 3};
    bd.useGravity = false;
    BodyId b = world.CreateBody(bd);
    ColliderDesc big;
    big.size = {2, 2, 2};  // volume 8 at x = 0
    big.center = {0, 0, 0};
    world.AddCollider(b, big);
    ColliderDesc small;
    small.size = {1, 1, 1};  // volume 1 at x = 9
    small.center = {9, 0, 0};
    ColliderId smallId = world.AddCollider(b, small);
    EXPECT_NEAR(glm::length(world.GetPosition(b) - glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
    // Mass is shared out by volume: (8 * 0 + 1 * 9) / 9 = 1, so the centre of mass lies 1 m along
    // X from the origin, at x = 2, while the origin itself stays put.
    EXPECT_NEAR(glm::length(world.GetCenterOfMass(b) - glm::vec3(2, 2, 3)), 0.0f, 1e-5f);

    const glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    world.SetRotation(b, turn);
    EXPECT_NEAR(glm::length(world.GetPosition(b) - glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
    // q and -q are the same rotation, so the sign of the dot product is ignored.
    EXPECT_NEAR(std::abs(glm::dot(world.GetRotation(b), turn)), 1.0f, 1e-5f);
    // The small box now sits at -Z of the origin; a ray finds it there.
    auto hit = world.Raycast({1, 2, -10}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, smallId);
    // Turning 90 degrees about Y takes +X to -Z, which puts the small box's centre at z = 3 - 9 =
    // -6. The ray from z = -10 meets its near face at -6.5, long before the big box, which starts
    // at z = 2.
    EXPECT_NEAR(hit->point.z, 3.0f - 9.0f - 0.5f, 1e-3f);

    world.RemoveCollider(smallId);
    EXPECT_NEAR(glm::length(world.GetCenterOfMass(b) - glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(world.GetPosition(b) - glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
}

TEST(PhysicsBody, StaleIdsAreIgnored) {
    PhysicsWorld world;
    AddFloor(world);
    Built old = AddBox(world, BodyType::Dynamic, {0, 5, 0}, {1, 1, 1});
    world.DestroyBody(old.body);
    EXPECT_FALSE(world.IsAlive(old.body));
    EXPECT_FALSE(world.IsAlive(old.collider));

    // The freed slots are reused by new objects, with new generations.
    Built fresh = AddBox(world, BodyType::Dynamic, {3, 0.5f, 0}, {1, 1, 1});
    // The checks below rely on this reuse: the old ids now share their index with live objects, so
    // a lookup that ignored the generation would change the fresh box.
    ASSERT_EQ(fresh.body.index, old.body.index);
    ASSERT_EQ(fresh.collider.index, old.collider.index);
    ASSERT_NE(fresh.body.generation, old.body.generation);

    world.SetPosition(old.body, {100, 100, 100});
    world.AddForce(old.body, {0, 1000, 0}, ForceMode::Impulse);
    world.SetKinematic(old.body, true);
    world.RemoveCollider(old.collider);
    world.SetColliderEnabled(old.collider, false);
    world.IgnoreCollision(old.collider, fresh.collider);
    EXPECT_FALSE(world.AddCollider(old.body, ColliderDesc{}).valid());
    world.DestroyBody(old.body);

    EXPECT_TRUE(world.IsAlive(fresh.body));
    EXPECT_TRUE(world.IsAlive(fresh.collider));
    EXPECT_EQ(world.GetBodyType(fresh.body), BodyType::Dynamic);
    EXPECT_NEAR(glm::length(world.GetPosition(fresh.body) - glm::vec3(3, 0.5f, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(world.GetVelocity(fresh.body)), 0.0f, 1e-6f);
    EXPECT_EQ(world.GetColliderBody(fresh.collider), fresh.body);
    EXPECT_EQ(world.GetPosition(old.body), glm::vec3(0.0f));
    EXPECT_FALSE(world.GetColliderBody(old.collider).valid());

    // Removing twice is harmless.
    world.RemoveCollider(fresh.collider);
    world.RemoveCollider(fresh.collider);
    EXPECT_FALSE(world.IsAlive(fresh.collider));

    CharacterDesc cd;
    cd.position = {0, 5, 0};
    CharacterId ch = world.CreateCharacter(cd);
    // A character's slot is not a rigid body.
    EXPECT_FALSE(world.IsAlive(BodyId{ch.index, ch.generation}));
    EXPECT_FALSE(world.AddCollider(BodyId{ch.index, ch.generation}, ColliderDesc{}).valid());
    world.DestroyCharacter(ch);
    EXPECT_EQ(world.Move(ch, {1, 0, 0}), CollisionFlags::None);
    EXPECT_FALSE(world.IsAlive(ch));
    EXPECT_FALSE(world.IsGrounded(ch));
    EXPECT_FALSE(BodyId{}.valid());
    EXPECT_FALSE(world.IsAlive(BodyId{}));
    world.Step(kDt);
}

// One field is spoiled at a time and repaired before the next check on the same description, so
// that each throw has a single cause. New checks have to keep to this.
TEST(PhysicsBody, RejectsMalformedDescriptions) {
    PhysicsWorld world;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    BodyDesc bd;
    bd.mass = 0.0f;
    EXPECT_THROW(world.CreateBody(bd), std::invalid_argument);
    bd.mass = 1.0f;
    bd.position.x = nan;
    EXPECT_THROW(world.CreateBody(bd), std::invalid_argument);
    bd.position = glm::vec3(0);
    bd.rotation = glm::quat(0, 0, 0, 0);
    EXPECT_THROW(world.CreateBody(bd), std::invalid_argument);

    BodyId b = world.CreateBody(BodyDesc{});
    ColliderDesc cd;
    cd.layer = 32;
    EXPECT_THROW(world.AddCollider(b, cd), std::invalid_argument);
    cd.layer = 0;
    cd.size = {1, -1, 1};
    EXPECT_THROW(world.AddCollider(b, cd), std::invalid_argument);
    cd.size = {1, 1, 1};
    cd.shape = ColliderShape::Capsule;
    cd.direction = 3;
    EXPECT_THROW(world.AddCollider(b, cd), std::invalid_argument);
    EXPECT_THROW(world.SetLayerCollision(0, 40, false), std::invalid_argument);
    EXPECT_THROW(world.AddForce(b, {nan, 0, 0}), std::invalid_argument);
    EXPECT_THROW(world.SetMass(b, -2.0f), std::invalid_argument);
    CharacterDesc ch;
    ch.radius = 0.0f;
    EXPECT_THROW(world.CreateCharacter(ch), std::invalid_argument);
    // Nothing was half-created by the failed calls.
    EXPECT_TRUE(world.StaticGeometry().empty());
    EXPECT_FALSE(world.Raycast({0, 10, 0}, {0, -1, 0}, 100).has_value());
}

TEST(PhysicsBody, SameInputsGiveTheSameResult) {
    auto run = [] {
        PhysicsWorld world;
        AddFloor(world);
        std::vector<BodyId> bodies;
        // Each box is tilted 0.1 rad more than the one below and shifted along X in a cycle of
        // three, so the pile is unstable and small differences between runs would grow.
        for (int i = 0; i < 12; ++i) {
            glm::quat tilt = glm::angleAxis(0.1f * static_cast<float>(i), glm::vec3(1, 0, 0));
            bodies.push_back(AddBox(world, BodyType::Dynamic, {0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i), 0},
                                    {1, 1, 1}, 0, false, 0, tilt)
                                 .body);
        }
        StepN(world, 120);
        std::vector<glm::vec3> out;
        for (BodyId b : bodies) out.push_back(world.GetPosition(b));
        return out;
    };
    // Exact equality, with no tolerance: both runs must do the same arithmetic in the same order,
    // each in a new world.
    EXPECT_EQ(run(), run());
}
