// The character controller moving its object through the scene.
#include <gtest/gtest.h>

#include "engine/physics/components/CharacterController.h"
#include "engine/physics/components/Physics.h"
#include "tests/engine/physics/components/PhysicsSceneSupport.h"

using namespace physics_scene;

namespace {

struct CharacterControllerTest : ::testing::Test {
    Engine engine;
    CharacterController* Player(glm::vec3 position) {
        GameObject* o = GameObject::Create("Player");
        o->transform().SetPosition(position);
        return o->AddComponent<CharacterController>();  // radius 0.5, height 2, centred on the object
    }
};

TEST_F(CharacterControllerTest, WalkingIntoAWallSlidesAlongIt) {
    Floor();
    Box("Wall", {2.5f, 1.5f, 0}, {1, 3, 20});  // its face is the plane x = 2
    CharacterController* cc = Player({0, 1.0f, 0});
    Transform& t = cc->transform();
    Steps(engine, 1);

    CollisionFlags flags = CollisionFlags::None;
    for (int i = 0; i < 60; ++i) {
        flags = cc->Move(glm::vec3(0.1f, -0.01f, 0.1f));
        engine.Frame(kStep);
    }
    EXPECT_TRUE(HasFlag(flags, CollisionFlags::Sides));
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(t.position().x, 1.5f, 0.1f);   // against the wall, less the radius
    EXPECT_LT(t.position().x, 2.0f - 0.5f + 1e-3f);
    EXPECT_GT(t.position().z, 5.0f);           // slid on along it
    EXPECT_NEAR(t.position().y, 1.0f, 0.1f);   // standing on the floor
    EXPECT_NEAR(cc->velocity().z, 5.0f, 0.5f);
}

TEST_F(CharacterControllerTest, SimpleMoveFallsUnderGravityAndLands) {
    Floor();
    CharacterController* cc = Player({0, 4, 0});
    bool grounded = false;
    int frames = 0;
    for (; frames < 200 && !grounded; ++frames) {
        grounded = cc->SimpleMove({1, 50, 0});  // the vertical part is ignored
        engine.Frame(kStep);
    }
    EXPECT_TRUE(grounded);
    EXPECT_GT(frames, 20);  // ~0.78 s to fall 3 m
    EXPECT_NEAR(cc->transform().position().y, 1.0f, 0.1f);
    EXPECT_GT(cc->transform().position().x, 0.3f);
}

TEST_F(CharacterControllerTest, MovingTheTransformByHandTeleportsTheCapsule) {
    Floor();
    CharacterController* cc = Player({0, 1, 0});
    cc->Move({0, -0.1f, 0});
    cc->transform().SetPosition({10, 1, 10});
    cc->Move({0.5f, -0.1f, 0});
    EXPECT_NEAR(cc->transform().position().x, 10.5f, 1e-3f);
    // Rays meet the capsule where the object now is, once the world has caught up.
    Physics::SyncTransforms();
    auto hit = Physics::Raycast({10.5f, 1, 0}, {0, 0, 1}, 20.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, cc);
    EXPECT_NEAR(hit->distance, 9.5f, 0.02f);
}

TEST_F(CharacterControllerTest, CrouchingKeepsTheFeetDownAndStandingUpNeedsRoom) {
    Floor();
    Box("Ceiling", {5, 2.05f, 0}, {2, 0.5f, 2});  // underside at y = 1.8
    CharacterController* cc = Player({0, 1, 0});
    cc->Move({0, -0.05f, 0});
    ASSERT_TRUE(cc->SetHeight(1.0f));
    EXPECT_NEAR(cc->transform().position().y, 0.5f, 0.1f);  // the capsule shrank towards its bottom
    for (int i = 0; i < 50; ++i) cc->Move({0.1f, -0.01f, 0});  // crawl under the ceiling
    EXPECT_NEAR(cc->transform().position().x, 5.0f, 0.05f);
    EXPECT_FALSE(cc->SetHeight(2.0f));
    EXPECT_EQ(cc->height(), 1.0f);
    for (int i = 0; i < 30; ++i) cc->Move({0.1f, -0.01f, 0});
    EXPECT_TRUE(cc->SetHeight(2.0f));
    EXPECT_NEAR(cc->transform().position().y, 1.0f, 0.1f);  // standing, a skin's width above the floor
}

TEST_F(CharacterControllerTest, CharacterEnteringATriggerIsReportedAsTheOtherCollider) {
    Floor();
    GameObject* zone = Box("Zone", {3, 1, 0}, {2, 2, 2});
    zone->GetComponent<Collider>()->SetTrigger(true);
    auto* log = zone->AddComponent<ContactLog>();
    CharacterController* cc = Player({0, 1, 0});
    for (int i = 0; i < 40; ++i) {
        cc->Move({0.1f, -0.01f, 0});
        engine.Frame(kStep);
    }
    ASSERT_EQ(log->Count("TriggerEnter"), 1);
    EXPECT_EQ(log->First("TriggerEnter")->other, cc);
}

TEST_F(CharacterControllerTest, DisabledControllerDoesNotMove) {
    CharacterController* cc = Player({0, 1, 0});
    cc->SetEnabled(false);
    EXPECT_EQ(cc->Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(cc->transform().position(), glm::vec3(0, 1, 0));
    EXPECT_FALSE(cc->isGrounded());
    cc->transform().SetPosition({4, 1, 0});
    cc->SetEnabled(true);  // comes back where the object is
    cc->Move({1, 0, 0});
    EXPECT_NEAR(cc->transform().position().x, 5.0f, 1e-3f);
}

} // namespace
