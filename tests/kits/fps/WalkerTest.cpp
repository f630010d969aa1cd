// Walking, sprinting, jumping and crouching on the character controller; the look.
#include <gtest/gtest.h>

#include "tests/kits/fps/FpsTestScene.h"

using namespace fps_test;

namespace {

class WalkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTypes();
        Floor();
        rig = MakePlayer();
        Step(engine, 5);
    }
    glm::vec3 pos() const { return rig.body->transform().position(); }
    Engine engine;
    PlayerRig rig;
};

TEST_F(WalkerTest, SpeedsForWalkingSprintingAndCrouching) {
    struct Case {
        const char* what;
        bool sprint;
        bool sprintActive;
        bool crouch;
        float speed;
    };
    const Case cases[] = {{"walk", false, false, false, 4.0f},
                          {"sprint held", true, false, false, 7.0f},
                          {"sprint set by the game", false, true, false, 7.0f},
                          {"crouched", true, false, true, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.body->transform().SetPosition({0, 1.08f, -10});
        rig.input->sprint = c.sprint;
        rig.walker->sprintActive = c.sprintActive;
        rig.input->crouch = c.crouch;
        rig.input->moveY = 1.0f;
        Step(engine, 5);
        const float z0 = pos().z;
        StepSeconds(engine, 1.0);
        EXPECT_NEAR(pos().z - z0, c.speed, 0.15f);
        EXPECT_NEAR(pos().x, 0.0f, 0.01f);
        rig.input->moveY = 0.0f;
        rig.input->crouch = false;
        Step(engine, 5);
    }
}

TEST_F(WalkerTest, MovesAlongTheBodysFacingAndStopsAtAWall) {
    Box("Wall", {6, 1.5f, 0}, {1, 3, 10});  // inner face at x = 5.5
    rig.look->LookAt(90.0f, 0.0f);          // face +X
    rig.input->moveY = 1.0f;
    StepSeconds(engine, 3.0);
    EXPECT_NEAR(pos().x, 5.5f - 0.5f, 0.15f);  // the capsule's radius off the wall
    EXPECT_NEAR(pos().z, 0.0f, 0.05f);
    // Strafing sideways along it still works.
    rig.input->moveY = 0.0f;
    rig.input->moveX = -1.0f;  // to the left of +X is +Z
    StepSeconds(engine, 0.5);
    EXPECT_GT(pos().z, 1.5f);
}

TEST_F(WalkerTest, JumpsOnlyFromTheGround) {
    const float ground = pos().y;
    ASSERT_TRUE(rig.walker->isGrounded());
    rig.input->jump = true;
    Step(engine, 1);
    rig.input->jump = false;
    StepSeconds(engine, 0.2);
    const float rising = pos().y;
    EXPECT_GT(rising, ground + 0.5f);
    EXPECT_FALSE(rig.walker->isGrounded());
    // A second press in the air does nothing.
    const float speedBefore = rig.walker->verticalSpeed();
    rig.input->jump = true;
    Step(engine, 1);
    rig.input->jump = false;
    EXPECT_LT(rig.walker->verticalSpeed(), speedBefore);
    float peak = rising;
    for (int i = 0; i < 100; ++i) {
        Step(engine, 1);
        peak = std::max(peak, pos().y);
    }
    // One jump's height: v^2 / 2g with the default 5.5 m/s and 20 m/s^2.
    EXPECT_NEAR(peak - ground, 5.5f * 5.5f / 40.0f, 0.1f);
    EXPECT_NEAR(pos().y, ground, 0.05f);
    EXPECT_TRUE(rig.walker->isGrounded());
}

TEST_F(WalkerTest, CrouchingLowersBodyAndViewAndWaitsForRoomToStand) {
    auto* cc = rig.body->GetComponent<CharacterController>();
    const float eye = rig.view->transform().position().y;
    rig.input->crouch = true;
    Step(engine, 2);
    EXPECT_TRUE(rig.walker->isCrouching());
    EXPECT_FLOAT_EQ(cc->height(), 1.2f);
    EXPECT_NEAR(rig.view->transform().position().y, eye - 0.8f, 0.05f);
    // Under a low roof standing up is refused until the body is out from under it.
    Box("Roof", {0, 1.9f, 3}, {4, 0.4f, 4});  // underside at 1.7 m
    rig.input->moveY = 1.0f;
    StepSeconds(engine, 0.8);
    rig.input->moveY = 0.0f;
    rig.input->crouch = false;
    Step(engine, 5);
    EXPECT_TRUE(rig.walker->isCrouching());
    EXPECT_FLOAT_EQ(cc->height(), 1.2f);
    rig.input->moveY = 1.0f;
    StepSeconds(engine, 2.5);
    EXPECT_FALSE(rig.walker->isCrouching());
    EXPECT_FLOAT_EQ(cc->height(), 2.0f);
    EXPECT_NEAR(rig.view->transform().position().y, eye, 0.05f);
}

TEST_F(WalkerTest, FrozenOrDeadBodiesDoNotMove) {
    const glm::vec3 start = pos();
    rig.input->moveY = 1.0f;
    rig.walker->frozen = true;
    StepSeconds(engine, 0.5);
    EXPECT_NEAR(glm::length(pos() - start), 0.0f, 1e-3f);
    rig.walker->frozen = false;
    rig.player->SetHitPoints(0);
    StepSeconds(engine, 0.5);
    EXPECT_NEAR(glm::length(pos() - start), 0.0f, 0.02f);
}

TEST_F(WalkerTest, MouseLookTurnsTheBodyAndTiltsTheViewWithinLimits) {
    rig.look->sensitivity = 2.0f;
    rig.input->lookX = 5.0f;   // 10 degrees right per frame
    rig.input->lookY = 10.0f;  // 20 degrees up per frame
    Step(engine, 9);
    rig.input->lookX = rig.input->lookY = 0.0f;
    Step(engine, 1);
    EXPECT_NEAR(rig.look->yaw(), 90.0f, 0.01f);
    EXPECT_NEAR(rig.look->pitch(), 80.0f, 0.01f);  // clamped
    const glm::vec3 bodyForward = rig.body->transform().forward();
    EXPECT_NEAR(bodyForward.x, 1.0f, 1e-3f);
    const glm::vec3 viewForward = rig.view->transform().forward();
    EXPECT_NEAR(viewForward.y, std::sin(glm::radians(80.0f)), 1e-3f);
    EXPECT_GT(viewForward.x, 0.0f);

    // Smoothing eases towards the aim instead of jumping there.
    rig.look->smoothing = 0.5f;
    rig.input->lookX = -45.0f;
    Step(engine, 1);
    rig.input->lookX = 0.0f;
    EXPECT_LT(rig.look->yaw(), 90.0f);
    EXPECT_GT(rig.look->yaw(), 0.0f);
    StepSeconds(engine, 1.0);
    EXPECT_NEAR(rig.look->yaw(), 0.0f, 0.01f);

    // A body turned by the game (placed at a spawn point) keeps its new facing.
    rig.body->transform().SetRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0)));
    Step(engine, 2);
    EXPECT_NEAR(rig.look->yaw(), -90.0f, 0.01f);
    EXPECT_NEAR(rig.body->transform().forward().x, -1.0f, 1e-3f);
}

} // namespace
