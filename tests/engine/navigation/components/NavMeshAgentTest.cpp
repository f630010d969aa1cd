// Agents on a mesh baked from the scene's static colliders.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/navigation/components/NavMeshAgent.h"
#include "engine/navigation/components/NavMeshSurface.h"
#include "engine/navigation/components/NavigationWorld.h"
#include "engine/navigation/components/PatrolRoute.h"
#include "engine/physics/components/BoxCollider.h"
#include "engine/runtime/Services.h"
#include "tests/engine/navigation/NavTestLevels.h"
#include "tests/support/TestFiles.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 50.0;

GameObject* StaticBox(const std::string& name, glm::vec3 position, glm::vec3 size) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition(position);
    o->transform().SetLocalScale(size);
    o->AddComponent<BoxCollider>();
    return o;
}

// Walks to `target` from Start, the way level scripts do in the frame the level loads.
class GoTo : public Component {
public:
    glm::vec3 target{0.0f};
    bool accepted = false;
    void Start() override { accepted = GetComponent<NavMeshAgent>()->SetDestination(target); }
};

float Flat(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct NavMeshAgentTest : ::testing::Test {
    Engine engine;
    NavigationWorld& nav = engine.services().navigation;

    // A 30 x 30 floor with its top at y = 0, marked as level geometry.
    GameObject* Level() {
        GameObject* floor = StaticBox("Floor", {0, -0.25f, 0}, {30, 0.5f, 30});
        floor->AddComponent<NavMeshSurface>();
        return floor;
    }
    NavMeshAgent* Agent(glm::vec3 position, float stoppingDistance = 0.0f) {
        GameObject* o = GameObject::Create("Agent");
        o->transform().SetPosition(position);
        auto* agent = o->AddComponent<NavMeshAgent>();
        agent->SetBaseOffset(1.0f);  // pivot in the middle of a 2 m body
        agent->SetStoppingDistance(stoppingDistance);
        agent->SetSpeed(4.0f);
        return agent;
    }
    void Frames(int frames) {
        for (int i = 0; i < frames; ++i) engine.Frame(kFrame);
    }
};

TEST_F(NavMeshAgentTest, AgentAsksInStartWalksAfterTheBakeAndStopsWithinStoppingDistance) {
    Level();
    NavMeshAgent* agent = Agent({-10, 1, 0}, 1.5f);
    auto* go = agent->gameObject().AddComponent<GoTo>();
    go->target = {10, 0, 2};
    EXPECT_TRUE(nav.rebuildPending());

    Frames(1);  // Start asks before the mesh exists; the bake at the end of the frame plans it
    EXPECT_TRUE(go->accepted);
    EXPECT_EQ(nav.bakeCount(), 1);
    EXPECT_FALSE(agent->pathPending());
    EXPECT_TRUE(agent->hasPath());
    EXPECT_GT(agent->remainingDistance(), 19.0f);

    Frames(50);
    const glm::vec3 midway = agent->transform().position();
    EXPECT_GT(midway.x, -8.0f);
    EXPECT_NEAR(midway.y, 1.0f, 0.15f);  // feet on the floor, pivot a metre up
    EXPECT_GT(glm::length(agent->velocity()), 3.0f);
    // Turned to face the way it walks.
    EXPECT_GT((agent->transform().rotation() * glm::vec3(0, 0, 1)).x, 0.9f);

    Frames(300);
    const float left = Flat(agent->transform().position(), go->target);
    EXPECT_LE(left, 1.5f + 0.1f);
    EXPECT_GT(left, 1.0f);  // it stopped short, as asked
    EXPECT_LT(glm::length(agent->velocity()), 0.05f);
    const glm::vec3 rest = agent->transform().position();
    Frames(20);
    EXPECT_EQ(agent->transform().position(), rest);
}

TEST_F(NavMeshAgentTest, UnreachableDestinationLeavesTheAgentAtTheNearestReachablePoint) {
    Level();
    StaticBox("Island", {22, -0.25f, 0}, {4, 0.5f, 4});  // x 20..24, across a 5 m gap
    Frames(1);
    NavMeshAgent* agent = Agent({-5, 1, 0});
    ASSERT_TRUE(agent->SetDestination({22, 0, 0}));
    EXPECT_EQ(agent->pathStatus(), NavPathStatus::Partial);
    Frames(400);
    const glm::vec3 p = agent->transform().position();
    EXPECT_LT(p.x, 15.0f);
    EXPECT_GT(p.x, 14.0f);  // at the floor's east edge, kept off it by the bake radius
    EXPECT_NEAR(p.z, 0.0f, 0.3f);
    EXPECT_LT(glm::length(agent->velocity()), 0.05f);
}

TEST_F(NavMeshAgentTest, ObjectMovedByHandWarpsItsAgent) {
    Level();
    Frames(1);
    NavMeshAgent* agent = Agent({0, 1, 0});
    ASSERT_TRUE(agent->SetDestination({10, 0, 0}));
    Frames(10);
    agent->transform().SetPosition({-6, 1, 6});
    Frames(1);
    EXPECT_LT(Flat(agent->nextPosition(), {-6, 1, 6}), 0.2f);
    EXPECT_TRUE(agent->hasPath());  // still heading for the destination, from there
    Frames(300);
    EXPECT_LT(Flat(agent->transform().position(), {10, 0, 0}), 0.2f);
}

TEST_F(NavMeshAgentTest, DisabledAgentIsOffTheMeshAndStopsMoving) {
    Level();
    Frames(1);
    NavMeshAgent* agent = Agent({0, 1, 0});
    ASSERT_TRUE(agent->SetDestination({10, 0, 0}));
    Frames(10);
    agent->SetEnabled(false);
    const glm::vec3 held = agent->transform().position();
    Frames(20);
    EXPECT_EQ(agent->transform().position(), held);
    EXPECT_FALSE(agent->SetDestination({0, 0, 10}));
    EXPECT_FALSE(agent->hasPath());
    agent->SetEnabled(true);  // a fresh agent where the object stands
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->hasPath());
}

TEST_F(NavMeshAgentTest, MeshIsBakedOncePerFrameAndDroppedWithItsSurfaces) {
    GameObject* a = Level();
    GameObject* b = StaticBox("Annex", {25, -0.25f, 0}, {20, 0.5f, 20});
    b->AddComponent<NavMeshSurface>();
    Frames(1);
    EXPECT_EQ(nav.bakeCount(), 1);
    ASSERT_NE(nav.system().navMesh(), nullptr);
    Frames(5);
    EXPECT_EQ(nav.bakeCount(), 1);  // nothing changed: no bake

    // Geometry of both slabs is in the mesh: an agent walks from one to the other.
    NavMeshAgent* agent = Agent({0, 1, 0});
    ASSERT_TRUE(agent->SetDestination({30, 0, 0}));
    EXPECT_EQ(agent->pathStatus(), NavPathStatus::Complete);

    Destroy(a);
    Destroy(b);
    Frames(1);
    EXPECT_EQ(nav.system().navMesh(), nullptr);
    EXPECT_FALSE(agent->isOnNavMesh());
}

TEST_F(NavMeshAgentTest, FailedBakeLeavesNoMeshAndSaysWhy) {
    GameObject* wall = StaticBox("Wall", {0, 5, 0}, {0.2f, 10, 10});  // nothing walkable
    wall->AddComponent<NavMeshSurface>();
    Frames(1);
    EXPECT_EQ(nav.system().navMesh(), nullptr);
    EXPECT_FALSE(nav.lastError().empty());
    NavMeshAgent* agent = Agent({0, 1, 3});
    EXPECT_FALSE(agent->SetDestination({1, 0, 0}));
}

TEST_F(NavMeshAgentTest, PatrolRouteVisitsItsPointsInTurn) {
    Level();
    NavMeshAgent* agent = Agent({0, 1, 0}, 0.2f);
    auto* route = agent->gameObject().AddComponent<PatrolRoute>();
    route->points = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}};
    Frames(400);  // 8 s: the round is ~24 m at 4 m/s with turns
    EXPECT_GE(route->arrivals(), 3);
    Frames(200);
    EXPECT_GE(route->arrivals(), 4);
    EXPECT_LT(std::abs(agent->transform().position().x), 5.5f);
    EXPECT_LT(std::abs(agent->transform().position().z), 5.5f);
}

} // namespace

// Bad positions from content or game code: no crash, no throw, no path, and one log
// line per agent however often the call is repeated.
TEST(NavMeshAgentBadPositions, AreRefusedAndReportedOnce) {
    const test::TempDir dir("fps_nav_agent_bad_positions");
    EngineConfig cfg;
    cfg.tracePath = (dir.path / "trace.jsonl").string();
    for (const navtest::BadPosition& bad : navtest::kBadPositions) {
        SCOPED_TRACE(bad.name);
        const glm::vec3 p = navtest::OnAxis(bad.value, 0);
        {
            Engine engine(cfg);
            GameObject* floor = StaticBox("Floor", {0, -0.25f, 0}, {30, 0.5f, 30});
            floor->AddComponent<NavMeshSurface>();
            GameObject* walker = GameObject::Create("Walker");
            auto* agent = walker->AddComponent<NavMeshAgent>();
            // A spawn point out there, as a scene file may give it.
            GameObject* stray = GameObject::Create("Stray");
            if (bad.finite) stray->transform().SetPosition(p);
            auto* strayAgent = stray->AddComponent<NavMeshAgent>();
            for (int i = 0; i < 3; ++i) engine.Frame(kFrame);
            ASSERT_TRUE(agent->isOnNavMesh());
            EXPECT_FALSE(strayAgent->isOnNavMesh() && bad.finite);

            ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
            for (int i = 0; i < 5; ++i) {
                EXPECT_FALSE(agent->SetDestination(p));
                if (bad.finite) EXPECT_FALSE(strayAgent->SetDestination({0, 0, 0}));
                std::vector<glm::vec3> corners;
                EXPECT_EQ(agent->CalculatePath(p, corners), NavPathStatus::Invalid);
                engine.Frame(kFrame);
            }
            EXPECT_TRUE(agent->hasPath());  // still on its way to the last good destination
            EXPECT_FALSE(agent->Warp(p));
            EXPECT_FALSE(agent->Warp(p));
            EXPECT_FALSE(agent->isOnNavMesh() && bad.finite);
            for (int i = 0; i < 5; ++i) engine.Frame(kFrame);
            EXPECT_TRUE(agent->Warp({1, 0, 1}));
            EXPECT_TRUE(agent->isOnNavMesh());
        }
        int walkerLines = 0, strayLines = 0;
        for (const nlohmann::json& j : test::ReadJsonLines(cfg.tracePath)) {
            if (j.value("event", "") != "log") continue;
            const std::string text = j.value("text", "");
            walkerLines += text.find("'Walker'") != std::string::npos;
            strayLines += text.find("'Stray'") != std::string::npos;
        }
        // The walker: one line for the destinations, one for the warps.
        EXPECT_EQ(walkerLines, 2);
        // The stray: left off the mesh, and refused its destination (finite spawns only).
        EXPECT_EQ(strayLines, bad.finite ? 2 : 0);
    }
}
