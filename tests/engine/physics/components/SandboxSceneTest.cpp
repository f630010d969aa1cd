// The shipped Sandbox scene: its boxes fall and settle on solid level geometry and
// its walker patrols the mesh baked from that geometry.
#include <gtest/gtest.h>

#include "engine/content/SceneManager.h"
#include "engine/core/EngineConfig.h"
#include "engine/navigation/components/NavMeshAgent.h"
#include "engine/navigation/components/PatrolRoute.h"
#include "engine/runtime/Services.h"
#include "tests/engine/physics/components/PhysicsSceneSupport.h"

using namespace physics_scene;

namespace {

EngineConfig SandboxConfig() {
    EngineConfig c;
    c.contentDir = std::string(FPS_TEST_FIXTURES) + "/../../content";
    return c;
}

struct SandboxSceneTest : ::testing::Test {
    Engine engine{SandboxConfig()};
    void SetUp() override { engine.services().scenes.LoadNow("Sandbox"); }
    GameObject& Find(const char* name) {
        GameObject* o = GameObject::Find(name);
        if (!o) throw std::runtime_error(std::string("no object ") + name);
        return *o;
    }
};

TEST_F(SandboxSceneTest, BoxesFallOntoTheLevelAndSettle) {
    const char* falling[] = {"Crate_1", "Crate_2", "Crate_3", "Ball"};
    float startY[4];
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(Find(falling[i]).GetComponent<Rigidbody>(), nullptr) << falling[i];
        startY[i] = Find(falling[i]).transform().position().y;
    }
    Steps(engine, 400);  // 8 s
    for (int i = 0; i < 4; ++i) {
        GameObject& o = Find(falling[i]);
        const glm::vec3 p = o.transform().position();
        EXPECT_LT(p.y, startY[i] - 1.0f) << falling[i] << " fell";
        EXPECT_GT(p.y, 0.1f) << falling[i] << " rests on something";
        EXPECT_LT(std::abs(p.x), 15.0f) << falling[i] << " stayed inside the walls";
        EXPECT_LT(std::abs(p.z), 15.0f) << falling[i];
        EXPECT_LT(glm::length(o.GetComponent<Rigidbody>()->velocity()), 0.1f) << falling[i] << " settled";
    }
    // The box balanced on the red one is still up there.
    EXPECT_NEAR(Find("Box_5").transform().position().y, 1.4f, 0.05f);
}

TEST_F(SandboxSceneTest, WalkerPatrolsItsRoute) {
    Steps(engine, 1);
    EXPECT_NE(engine.services().navigation.system().navMesh(), nullptr);
    EXPECT_EQ(engine.services().navigation.lastError(), "");
    GameObject& walker = Find("Walker");
    auto* route = walker.GetComponent<PatrolRoute>();
    ASSERT_NE(route, nullptr);
    Steps(engine, 1000);  // 20 s: two sides of the 16 x 15 m route at 3 m/s, and more
    EXPECT_GE(route->arrivals(), 3);
    const glm::vec3 p = walker.transform().position();
    EXPECT_NEAR(p.y, 1.0f, 0.15f);
    EXPECT_LT(std::abs(p.x), 8.5f);
    EXPECT_GT(p.z, -6.5f);
    EXPECT_LT(p.z, 9.5f);
}

} // namespace
