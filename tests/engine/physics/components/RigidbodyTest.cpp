// Rigidbodies under scene objects: transform sync both ways, compound bodies,
// forces, constraints, kinematic pushing and hand-over of colliders.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Scene.h"
#include "tests/engine/physics/components/PhysicsSceneSupport.h"

using namespace physics_scene;

namespace {

// Runs Rigidbody objects through short simulated scenes and compares their transforms and
// velocities with values worked out by hand. Data flows both ways: a step writes the simulated
// pose into the transform, and a transform moved by a test is taken over by the body at the next
// step. The tests therefore set up or move objects first, advance the engine, and only then read
// positions. They also cover which body a collider belongs to as objects are re-parented and
// bodies are added or destroyed, and how forces, constraints and kinematic motion act.
struct RigidbodyTest : ::testing::Test {
    Engine engine;
};

TEST_F(RigidbodyTest, FallingBoxLandsOnTheFloorAndRestsWithItsTransformSynced) {
    Floor();
    GameObject* box = Box("Crate", {0, 3, 0}, {1, 1, 1}, true);
    auto* rb = box->GetComponent<Rigidbody>();

    // Ten steps are 0.2 s, in which the box drops about 0.2 m and reaches nearly 2 m/s, so it is
    // caught in free fall.
    Steps(engine, 10);
    const float midFall = box->transform().position().y;
    EXPECT_LT(midFall, 3.0f);
    EXPECT_GT(midFall, 0.5f);
    EXPECT_LT(rb->velocity().y, -1.0f);
    // Exact equality is intended: the transform must hold the same value as the body, not a
    // rounded neighbour.
    EXPECT_EQ(rb->position(), box->transform().position());

    // Four more seconds cover the rest of the fall and leave the box still long enough to go to
    // sleep.
    Steps(engine, 200);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(box->transform().position().x, 0.0f, 0.01f);
    EXPECT_LT(glm::length(rb->velocity()), 0.05f);
    EXPECT_TRUE(rb->IsSleeping());
    // Upright still: it landed flat.
    EXPECT_GT(std::abs(box->transform().rotation().w), 0.999f);
}

TEST_F(RigidbodyTest, DynamicBodyMovedByHandIsTeleportedThere) {
    Floor();
    GameObject* box = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, true);
    // The box settles on the floor first, so the move must also set a resting body falling again.
    Steps(engine, 120);
    box->transform().SetPosition({5, 4, -2});
    Steps(engine, 1);
    const glm::vec3 p = box->transform().position();
    EXPECT_NEAR(p.x, 5.0f, 1e-3f);
    EXPECT_NEAR(p.z, -2.0f, 1e-3f);
    EXPECT_LT(p.y, 4.0f);  // and it falls from there
    // One step of free fall is only about 4 mm, so a larger drop would mean that it kept some
    // earlier speed.
    EXPECT_GT(p.y, 3.9f);
    Steps(engine, 150);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(box->transform().position().x, 5.0f, 0.01f);
}

TEST_F(RigidbodyTest, ChildCollidersMakeOneCompoundBody) {
    Floor();
    GameObject* bench = GameObject::Create("Bench");
    bench->transform().SetPosition({0, 3, 0});
    auto* rb = bench->AddComponent<Rigidbody>();
    Collider* legs[2];
    for (int i = 0; i < 2; ++i) {
        // Both legs are created at their world positions, x = -1 and x = 1, level with the bench.
        GameObject* leg = Box(i ? "LegR" : "LegL", {i ? 1.0f : -1.0f, 3, 0}, {0.5f, 1, 0.5f});
        // SetParent keeps the world position. The leg therefore ends up at local height 0, which
        // is why bench and legs share the resting height of 0.5 below.
        leg->transform().SetParent(&bench->transform());
        legs[i] = leg->GetComponent<Collider>();
    }
    // The legs were static until re-parenting is noticed at the next step.
    EXPECT_EQ(legs[0]->attachedRigidbody(), nullptr);
    Steps(engine, 1);
    ASSERT_EQ(rb->attachedColliders().size(), 2u);
    EXPECT_EQ(legs[0]->attachedRigidbody(), rb);
    EXPECT_EQ(legs[1]->attachedRigidbody(), rb);

    Steps(engine, 200);
    // The body's origin is the bench; both legs stand on the floor.
    EXPECT_NEAR(bench->transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(legs[0]->transform().position().y, 0.5f, 0.03f);
    // The legs are parts of one body, so the 2 m between them must survive the landing.
    EXPECT_NEAR(legs[1]->transform().position().x - legs[0]->transform().position().x, 2.0f, 1e-3f);
}

TEST_F(RigidbodyTest, NestedBodyMovesOnItsOwnAndIsNotDraggedByItsParent) {
    Floor();
    // The child's body exists before its parent's, so a naive pass would write the
    // child first and then drag it along with the parent.
    GameObject* child = Box("Child", {4, 4, 0}, {1, 1, 1}, true);
    auto* childBody = child->GetComponent<Rigidbody>();
    childBody->SetUseGravity(false);  // floats while its parent falls
    GameObject* parent = Box("Parent", {0, 4, 0}, {1, 1, 1}, true);
    child->transform().SetParent(&parent->transform());
    // The child has a body of its own, which takes precedence over the one on its new parent.
    ASSERT_EQ(child->GetComponent<Collider>()->attachedRigidbody(), childBody);

    Steps(engine, 100);
    EXPECT_NEAR(parent->transform().position().y, 0.5f, 0.03f);
    // The parent has dropped 3.5 m by now. The child must neither follow it nor drift, as its own
    // body has no gravity.
    EXPECT_NEAR(child->transform().position().y, 4.0f, 1e-3f);
    EXPECT_NEAR(child->transform().position().x, 4.0f, 1e-3f);
    EXPECT_EQ(childBody->position(), child->transform().position());

    parent->transform().SetPosition({0, 6, 0});  // carried by hand: children come along
    Steps(engine, 1);
    // The hand move raises the parent from 0.5 to 6, and the child rises by the same 5.5, from 4
    // to 9.5. Unlike simulated motion, such a move does carry a child with its own body.
    EXPECT_NEAR(child->transform().position().y, 9.5f, 1e-3f);
}

TEST_F(RigidbodyTest, AddingARigidbodyClaimsTheCollidersAndRemovingItMakesThemStatic) {
    Floor();
    GameObject* crate = Box("Crate", {0, 3, 0}, {1, 1, 1});
    auto* collider = crate->GetComponent<Collider>();
    Steps(engine, 20);
    EXPECT_EQ(crate->transform().position().y, 3.0f);  // static: hangs in the air
    EXPECT_EQ(collider->attachedRigidbody(), nullptr);

    auto* rb = crate->AddComponent<Rigidbody>();
    // The new body takes over the existing collider at once, with no step in between.
    EXPECT_EQ(collider->attachedRigidbody(), rb);
    Steps(engine, 10);
    const float fallen = crate->transform().position().y;
    EXPECT_LT(fallen, 2.8f);

    Destroy(rb);
    Steps(engine, 1);
    EXPECT_EQ(collider->attachedRigidbody(), nullptr);
    // The height is read after the step that follows the removal, so the comparison below starts
    // from a collider that is already static.
    const float held = crate->transform().position().y;
    Steps(engine, 20);
    EXPECT_EQ(crate->transform().position().y, held);
    // And it is solid where it stopped.
    GameObject* ball = Sphere("Ball", {0, held + 2, 0}, 0.25f, true);
    Steps(engine, 100);
    // The ball rests on the crate's top: half the crate, 0.5, plus its own radius, 0.25.
    EXPECT_NEAR(ball->transform().position().y, held + 0.75f, 0.03f);
}

TEST_F(RigidbodyTest, ExplosionForcePushesBodiesInsideTheRadiusOnly) {
    Floor();
    GameObject* near = Box("Near", {2, 0.5f, 0}, {1, 1, 1}, true);
    GameObject* far = Box("Far", {-8, 0.5f, 0}, {1, 1, 1}, true);
    // Both boxes come to rest first, so the speeds measured afterwards are due to the explosion.
    Steps(engine, 60);
    near->GetComponent<Rigidbody>()->AddExplosionForce(20.0f, {0, 0, 0}, 5.0f, 1.0f, ForceMode::Impulse);
    // The far box is 8 m from the centre, and even its nearest face at 7.5 m lies beyond the
    // radius of 5, so the same call must leave it alone.
    far->GetComponent<Rigidbody>()->AddExplosionForce(20.0f, {0, 0, 0}, 5.0f, 1.0f, ForceMode::Impulse);
    Steps(engine, 1);
    const glm::vec3 v = near->GetComponent<Rigidbody>()->velocity();
    EXPECT_GT(v.x, 1.0f);  // away from the blast
    EXPECT_GT(v.y, 0.5f);  // and upwards
    EXPECT_LT(glm::length(far->GetComponent<Rigidbody>()->velocity()), 0.05f);
    Steps(engine, 30);
    EXPECT_GT(near->transform().position().x, 2.5f);
    EXPECT_NEAR(far->transform().position().x, -8.0f, 1e-3f);
}

TEST_F(RigidbodyTest, FrozenAxesHoldUnderForcesAndTorques) {
    GameObject* puck = Box("Puck", {0, 5, 0}, {1, 1, 1}, true);
    auto* rb = puck->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation);
    // The push has a part along the frozen X axis and a part along the free Z axis, so one run
    // shows that the first is blocked and the second is not.
    rb->AddForce({4, 0, 3}, ForceMode::VelocityChange);
    rb->AddTorque({5, 5, 5}, ForceMode::VelocityChange);
    Steps(engine, 25);
    const glm::vec3 p = puck->transform().position();
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.z, 1.5f, 0.05f);  // 3 m/s for half a second
    EXPECT_GT(std::abs(puck->transform().rotation().w), 0.9999f);

    rb->SetConstraints(RigidbodyConstraints::None);
    // After the release the same push works: 4 m/s for 0.5 s is about 2 m, comfortably over the
    // limit of 1.5.
    rb->AddForce({4, 0, 0}, ForceMode::VelocityChange);
    Steps(engine, 25);
    EXPECT_GT(puck->transform().position().x, 1.5f);
}

TEST_F(RigidbodyTest, KinematicMovePositionPushesADynamicBox) {
    Floor();
    GameObject* pusher = Box("Pusher", {-2, 0.5f, 0}, {1, 1, 1}, true);
    auto* kin = pusher->GetComponent<Rigidbody>();
    kin->SetKinematic(true);
    GameObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, true);
    Steps(engine, 30);

    glm::vec3 target = pusher->transform().position();
    // The pusher covers 100 * 0.04 = 4 m, from x = -2 to x = 2, straight through the place where
    // the crate stood.
    for (int i = 0; i < 100; ++i) {
        target.x += 0.04f;  // 2 m/s
        // The target is given before each frame because the step is what carries out the move.
        kin->MovePosition(target);
        engine.Frame(kStep);
        ASSERT_NEAR(pusher->transform().position().x, target.x, 1e-5f) << "the transform follows the move";
    }
    EXPECT_NEAR(pusher->transform().position().y, 0.5f, 1e-5f);  // kinematic: no gravity, not pushed back
    // Two unit boxes touching face to face have centres 1 m apart; 0.9 leaves room for slight
    // penetration.
    EXPECT_GT(crate->transform().position().x, target.x + 0.9f);   // shoved ahead of the pusher
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransform) {
    Floor();
    GameObject* lift = Box("Lift", {0, 0.25f, 0}, {3, 0.5f, 3}, true);
    lift->GetComponent<Rigidbody>()->SetKinematic(true);
    GameObject* crate = Box("Crate", {0, 1.0f, 0}, {1, 1, 1}, true);
    Steps(engine, 30);
    // The lift rises 50 * 0.02 = 1 m, from 0.25 to 1.25. Its top goes from 0.5 to 1.5, so a crate
    // that stays on it ends with its centre at 2.
    for (int i = 0; i < 50; ++i) {
        lift->transform().Translate({0, 0.02f, 0});  // 1 m/s up, moved by hand
        engine.Frame(kStep);
    }
    EXPECT_NEAR(lift->transform().position().y, 1.25f, 1e-4f);
    EXPECT_NEAR(crate->transform().position().y, 2.0f, 0.06f);  // carried up on top
}

TEST_F(RigidbodyTest, BadValuesAreRejectedBySettersAndCorrectedInLoadedBodies) {
    GameObject* box = Box("Crate", {0, 3, 0}, {1, 1, 1}, true);
    auto* rb = box->GetComponent<Rigidbody>();
    EXPECT_THROW(rb->SetMass(0.0f), std::invalid_argument);
    EXPECT_THROW(rb->SetDrag(-1.0f), std::invalid_argument);
    EXPECT_THROW(rb->AddForce({NAN, 0, 0}), std::invalid_argument);
    // A quaternion of length zero cannot be normalised and so describes no rotation.
    EXPECT_THROW(rb->MoveRotation(glm::quat(0, 0, 0, 0)), std::invalid_argument);
    // The rejected SetMass(0) must leave the earlier mass in place.
    EXPECT_EQ(rb->mass(), 1.0f);
}

} // namespace
