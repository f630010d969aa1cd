// Bodies and colliders made after others were destroyed or removed are built from
// the kept parts of those (rigid bodies, compounds, shapes): they must behave exactly
// as ones made in a world that never had anything else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "tests/engine/physics/PhysicsTestUtil.h"

using namespace engine;
using namespace physics_test;

namespace {

// Leaves every kind of part behind: a spinning dynamic compound with all shape kinds,
// a kinematic single box, a static sphere and a collider removed from a live body.
void Churn(PhysicsWorld& w) {
    BodyDesc bd;
    bd.position = {5, 3, 5};
    BodyId compound = w.CreateBody(bd);
    const ColliderShape shapes[] = {ColliderShape::Box, ColliderShape::Sphere, ColliderShape::Capsule,
                                    ColliderShape::Capsule, ColliderShape::Capsule};
    for (int i = 0; i < 5; ++i) {
        ColliderDesc cd;
        cd.shape = shapes[i];
        cd.size = {3, 0.2f, 1};
        cd.radius = 0.7f;
        cd.height = 3.0f;
        cd.direction = i - 2 < 0 ? 1 : i - 2;
        cd.center = {static_cast<float>(i), 0, 0};
        cd.friction = 0.9f;
        w.AddCollider(compound, cd);
    }
    w.SetVelocity(compound, {3, 1, -2});
    w.SetAngularVelocity(compound, {0, 5, 1});
    Built kinematic = AddBox(w, BodyType::Kinematic, {-4, 1, 0}, {0.5f, 4, 0.5f}, 3);
    Built fixed = AddSphere(w, BodyType::Static, {0, 5, -4}, 2.5f, 0, true);
    Built keeper = AddBox(w, BodyType::Dynamic, {8, 1, 8}, {1, 1, 1});
    ColliderDesc extra;
    extra.shape = ColliderShape::Sphere;
    extra.radius = 0.3f;
    extra.center = {0, 2, 0};
    w.RemoveCollider(w.AddCollider(keeper.body, extra));
    for (int i = 0; i < 20; ++i) w.Step(1.0f / 60.0f);
    w.DestroyBody(compound);
    w.DestroyBody(kinematic.body);
    w.DestroyBody(fixed.body);
    w.Step(1.0f / 60.0f);
    w.DestroyBody(keeper.body);
}

struct Outcome {
    std::vector<glm::vec3> points;  // poses, centres, velocities
    std::vector<float> numbers;     // rotations, masses, ray distances
    int triggerEnters = 0;
};

// Bodies far apart, so each moves on its own: a spinning compound that loses and
// regains a collider, a capsule along x, a static box, a kinematic sphere, and a
// kinematic box pushed into a trigger sphere.
Outcome Scene(PhysicsWorld& w) {
    BodyDesc bd;
    bd.position = {0, 4, 0};
    bd.rotation = glm::angleAxis(0.4f, glm::normalize(glm::vec3(1, 0, 1)));
    BodyId compound = w.CreateBody(bd);
    ColliderDesc box;
    box.size = {2, 0.5f, 1};
    ColliderDesc ball;
    ball.shape = ColliderShape::Sphere;
    ball.radius = 0.6f;
    ball.center = {1.2f, 0.3f, 0};
    w.AddCollider(compound, box);
    ColliderId ballId = w.AddCollider(compound, ball);
    w.SetAngularVelocity(compound, {1, 0, 2});
    BodyDesc cap;
    cap.position = {30, 2, 0};
    BodyId capsule = w.CreateBody(cap);
    ColliderDesc capsuleShape;
    capsuleShape.shape = ColliderShape::Capsule;
    capsuleShape.radius = 0.4f;
    capsuleShape.height = 2.0f;
    capsuleShape.direction = 0;
    w.AddCollider(capsule, capsuleShape);
    Built fixed = AddBox(w, BodyType::Static, {-30, 0, 0}, {3, 0.1f, 2});
    Built spinner = AddSphere(w, BodyType::Kinematic, {0, 0, 30}, 0.8f);
    Built pusher = AddBox(w, BodyType::Kinematic, {-3, 0, -30}, {1, 1, 1});
    Built zone = AddSphere(w, BodyType::Static, {0, 0, -30}, 1.5f, 0, true);

    Outcome out;
    for (int i = 0; i < 60; ++i) {
        w.MoveKinematic(pusher.body, {-3.0f + 0.05f * static_cast<float>(i), 0, -30}, glm::quat(1, 0, 0, 0));
        w.Step(1.0f / 60.0f);
        for (const ContactEvent& e : w.Events())
            if (e.trigger && e.phase == ContactPhase::Enter && (e.a == zone.collider || e.b == zone.collider))
                ++out.triggerEnters;
        if (i == 20) w.SetColliderEnabled(ballId, false);
        if (i == 40) w.SetColliderEnabled(ballId, true);
    }
    for (BodyId b : {compound, capsule, fixed.body, spinner.body, pusher.body}) {
        out.points.push_back(w.GetPosition(b));
        out.points.push_back(w.GetCenterOfMass(b));
        out.points.push_back(w.GetVelocity(b));
        out.points.push_back(w.GetAngularVelocity(b));
        const glm::quat q = w.GetRotation(b);
        out.numbers.insert(out.numbers.end(), {q.w, q.x, q.y, q.z, w.GetMass(b)});
        // The shape as rays from six sides see it.
        const glm::vec3 at = w.GetPosition(b);
        for (const glm::vec3& dir : {glm::vec3(0, -1, 0), glm::vec3(0, 1, 0), glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0),
                                     glm::vec3(0, 0, 1), glm::vec3(0, 0, -1)}) {
            auto hit = w.Raycast(at - dir * 6.0f + glm::vec3(0.01f, 0.02f, 0.03f), dir, 12.0f);
            out.numbers.push_back(hit ? hit->distance : -1.0f);
        }
    }
    return out;
}

} // namespace

TEST(PhysicsReuse, BodiesBuiltFromKeptPartsBehaveAsNewOnes) {
    PhysicsWorld fresh;
    const Outcome expected = Scene(fresh);

    PhysicsWorld used;
    Churn(used);
    Churn(used);
    const Outcome got = Scene(used);

    ASSERT_EQ(got.points.size(), expected.points.size());
    for (size_t i = 0; i < got.points.size(); ++i)
        EXPECT_LT(glm::length(got.points[i] - expected.points[i]), 1e-5f) << "point " << i;
    ASSERT_EQ(got.numbers.size(), expected.numbers.size());
    for (size_t i = 0; i < got.numbers.size(); ++i) EXPECT_NEAR(got.numbers[i], expected.numbers[i], 1e-5f) << i;
    EXPECT_EQ(got.triggerEnters, expected.triggerEnters);
    EXPECT_EQ(expected.triggerEnters, 1);
    EXPECT_LT(expected.points[0].y, 3.0f) << "the compound falls";
    int rayHits = 0;
    for (float d : expected.numbers) rayHits += d > 0.0f;
    EXPECT_GE(rayHits, 25) << "the rays see the shapes";
}
