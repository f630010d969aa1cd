// A patrol walks its character round the route from the moment it starts, holds at
// each position for its hold time and goes on in order, wrapping to the first; a
// character without an agent or a route is removed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/navigation/components/NavMeshAgent.h"
#include "engine/navigation/components/NavMeshSurface.h"
#include "engine/physics/components/BoxCollider.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/time/Time.h"
#include "game/GameTypes.h"
#include "game/enemies/Patrol.h"
#include "kits/KitTypes.h"

using engine::GameObject;
using game::Patrol;

namespace {

constexpr double kFrame = 0.02;

struct PatrolTest : ::testing::Test {
    PatrolTest() {
        engine::RegisterEngineTypes();
        kits::RegisterKitTypes();
        game::RegisterGameTypes();
        GameObject* ground = GameObject::Create("Ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->transform().SetLocalScale({40, 1, 40});
        ground->AddComponent<engine::BoxCollider>();
        ground->AddComponent<engine::NavMeshSurface>();
        engine.Frame(kFrame);  // bakes the mesh
    }

    // A character at `at` with an agent (unless told not to) and a patrol over `route`.
    Patrol* Walker(glm::vec3 at, std::vector<glm::vec3> route, float hold, bool withAgent = true) {
        character = GameObject::Create("Walker");
        character->SetActive(false);
        character->transform().SetPosition(at);
        if (withAgent) character->AddComponent<engine::NavMeshAgent>();
        auto* p = character->AddComponent<Patrol>();
        p->PatrolPositions = std::move(route);
        p->PatrolHoldTime = hold;
        p->BaseSpeed = 4.0f;
        p->BaseAcceleration = 40.0f;
        p->StopThresholdDistance = 0.2f;
        character->SetActive(true);
        return p;
    }

    engine::Engine engine;
    GameObject* character = nullptr;
};

TEST_F(PatrolTest, SetsOffAtOnceAndVisitsTheRouteInOrderHoldingAtEachPosition) {
    const std::vector<glm::vec3> route{{6, 0, 0}, {6, 0, 6}, {0, 0, 6}};
    Patrol* patrol = Walker({0, 0, 0}, route, 1.0f);
    engine::Handle<engine::GameObject> alive(character);
    engine.Frame(kFrame);
    auto* agent = character->GetComponent<engine::NavMeshAgent>();
    EXPECT_FLOAT_EQ(agent->speed(), 4.0f);
    EXPECT_FLOAT_EQ(agent->acceleration(), 40.0f);
    EXPECT_FLOAT_EQ(agent->stoppingDistance(), 0.0f);
    EXPECT_TRUE(patrol->moving());  // the first leg starts with the component

    // Record each arrival (moving -> holding) and each departure with the index it heads for.
    struct Leg {
        double arrived = -1, left = -1;
        int next = -1;
        glm::vec3 at{0};
    };
    std::vector<Leg> legs;
    bool wasMoving = true;
    for (int i = 0; i < 60 * 50 && legs.size() < 5; ++i) {
        engine.Frame(kFrame);
        const bool moving = patrol->moving();
        if (wasMoving && !moving) legs.push_back({engine::Time::time(), -1, -1, character->transform().position()});
        if (!wasMoving && moving) {
            legs.back().left = engine::Time::time();
            legs.back().next = patrol->patrolPositionIndex();
        }
        wasMoving = moving;
    }
    ASSERT_GE(legs.size(), 5u);
    const int expectedNext[] = {1, 2, 0, 1};
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE("leg " + std::to_string(k));
        const glm::vec3 reached = route[k % route.size()];
        EXPECT_LT(glm::distance(legs[k].at, reached), 0.25f);
        EXPECT_EQ(legs[k].next, expectedNext[k]);
        EXPECT_NEAR(legs[k].left - legs[k].arrived, 1.0, kFrame + 1e-6);
    }
    EXPECT_TRUE(alive);
}

TEST_F(PatrolTest, OnePositionRouteHoldsAgainAndAgainInPlace) {
    Patrol* patrol = Walker({0, 0, 0}, {{2, 0, 0}}, 0.5f);
    int holds = 0;
    bool wasMoving = true;
    for (int i = 0; i < 250; ++i) {
        engine.Frame(kFrame);
        if (wasMoving && !patrol->moving()) ++holds;
        wasMoving = patrol->moving();
        EXPECT_EQ(patrol->patrolPositionIndex(), 0);
    }
    EXPECT_GE(holds, 6);  // 5 s: the walk there, then a hold every 0.5 s and a frame or two
    EXPECT_LT(glm::distance(character->transform().position(), glm::vec3(2, 0, 0)), 0.25f);
}

TEST_F(PatrolTest, CharacterWithoutAgentOrRouteIsRemovedWhenCreated) {
    struct Case {
        const char* what;
        bool agent;
        std::vector<glm::vec3> route;
    };
    const Case cases[] = {{"no agent", false, {{3, 0, 0}}}, {"no positions", true, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Walker({0, 0, 0}, c.route, 0.0f, c.agent);
        engine::Handle<engine::GameObject> handle(character);
        engine.Frame(kFrame);
        EXPECT_FALSE(handle);
    }
}

TEST_F(PatrolTest, WithoutStartMovingTheCharacterWaitsForTheRoutine) {
    character = GameObject::Create("Walker");
    character->SetActive(false);
    character->AddComponent<engine::NavMeshAgent>();
    auto* patrol = character->AddComponent<Patrol>();
    patrol->PatrolPositions = {{4, 0, 0}, {-4, 0, 0}};
    patrol->startMoving = false;
    character->SetActive(true);
    engine.Frame(kFrame);
    const glm::vec3 start = character->transform().position();  // on the mesh
    for (int i = 0; i < 50; ++i) engine.Frame(kFrame);
    EXPECT_FALSE(patrol->moving());
    EXPECT_LT(glm::distance(character->transform().position(), start), 0.01f);

    patrol->StartPatrolRoutine();  // a hold of 0 s, then off to the next position (index 1)
    for (int i = 0; i < 150; ++i) engine.Frame(kFrame);
    EXPECT_LT(glm::distance(character->transform().position(), glm::vec3(-4, 0, 0)), 0.25f);
}

} // namespace
