// Climbing an edge: the walker goes up a switched-on climbable trigger while walking
// forward into it, steps over the top and stands there; a switched-off one is a wall.
#include <gtest/gtest.h>

#include "engine/physics/components/BoxCollider.h"
#include "kits/fps/ClimbableEdge.h"
#include "tests/kits/fps/FpsTestScene.h"

using namespace fps_test;

namespace {

class ClimbableEdgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTypes();
        Floor();
        Box("Block", {0, 1.5f, 6}, {6, 3, 4});  // a 3 m block whose near face is at z = 4
        GameObject* edge = GameObject::Create("Edge");
        edge->SetActive(false);
        edge->transform().SetPosition({0, 1.5f, 3.6f});
        trigger = edge->AddComponent<engine::BoxCollider>();
        trigger->SetSize({2, 3, 0.8f});
        trigger->SetTrigger(true);
        climbable = edge->AddComponent<kits::ClimbableEdge>();
        GameObject* top = GameObject::Create("Top");
        top->transform().SetPosition({0, 3.0f + 1.08f, 5.5f});  // the body's origin over the top
        climbable->topPoint = top;
        edge->SetActive(true);
        rig = MakePlayer({0, 0, 0});
        Step(engine, 5);
    }
    glm::vec3 pos() const { return rig.body->transform().position(); }
    Engine engine;
    PlayerRig rig;
    engine::BoxCollider* trigger = nullptr;
    kits::ClimbableEdge* climbable = nullptr;
};

TEST_F(ClimbableEdgeTest, WalkingIntoASwitchedOnEdgeClimbsOntoTheTop) {
    rig.input->moveY = 1.0f;
    int frames = 0;
    while (!rig.walker->isClimbing() && frames < 180) Step(engine, 1), ++frames;
    ASSERT_TRUE(rig.walker->isClimbing()) << "the climb starts at the edge";
    EXPECT_LT(pos().z, 4.0f);
    const float startY = pos().y;
    while (rig.walker->isClimbing() && frames < 600) Step(engine, 1), ++frames;
    ASSERT_FALSE(rig.walker->isClimbing()) << "the climb ends over the top";
    rig.input->moveY = 0.0f;
    StepSeconds(engine, 1.0);
    EXPECT_NEAR(pos().y, 4.08f, 0.05f) << "standing on the block, 3 m up from " << startY;
    EXPECT_GT(pos().z, 4.5f) << "over the edge";
}

TEST_F(ClimbableEdgeTest, ASwitchedOffEdgeIsOnlyAWallAndWalkingAwayDoesNotClimb) {
    trigger->SetEnabled(false);
    rig.input->moveY = 1.0f;
    StepSeconds(engine, 3.0);
    EXPECT_FALSE(rig.walker->isClimbing());
    EXPECT_NEAR(pos().y, 1.08f, 0.1f);
    EXPECT_NEAR(pos().z, 4.0f - 0.5f, 0.15f);
    // Switched on, backing out of it does not climb either.
    trigger->SetEnabled(true);
    rig.input->moveY = -1.0f;
    StepSeconds(engine, 0.5);
    EXPECT_FALSE(rig.walker->isClimbing());
    EXPECT_NEAR(pos().y, 1.08f, 0.1f);
}
}  // namespace
