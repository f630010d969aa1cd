#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/Scene.h"
#include "engine/runtime/Services.h"
#include "tests/engine/content/Linker.h"

using namespace engine;
using test::Recorder;

namespace {

struct ObjectCountTest : ::testing::Test {
    void SetUp() override { test::RegisterContentTestTypes(); }
    static EngineConfig FixtureConfig() {
        EngineConfig c;
        c.contentDir = std::string(FPS_TEST_FIXTURES) + "/content";
        return c;
    }
    Engine engine{FixtureConfig()};
};

} // namespace

TEST_F(ObjectCountTest, TheLiveAndKeptObjectCountsFollowScenesAndKeptObjects) {
    engine.services().scenes.LoadNow("Second");
    const size_t scene = engine.ObjectCount();
    EXPECT_EQ(engine.KeptObjectCount(), 0u);  // only the scene's own objects
    GameObject* kept = GameObject::Create("Kept");
    kept->AddComponent<Recorder>();
    GameObject* child = GameObject::Create("Child");
    child->AddComponent<Recorder>();
    child->transform().SetParent(&kept->transform());
    DontDestroyOnLoad(kept);
    GameObject::Create("Loose");  // a scene object: goes with the next load
    EXPECT_EQ(engine.ObjectCount(), scene + 5);
    EXPECT_EQ(engine.KeptObjectCount(), 4u);  // two objects and their components

    // Loading the scene again replaces its objects one for one; the kept ones stay.
    engine.services().scenes.LoadNow("Second");
    EXPECT_EQ(engine.ObjectCount(), scene + 4);
    EXPECT_EQ(engine.KeptObjectCount(), 4u);
    // A destroyed object stops counting at the end of the frame.
    Destroy(kept);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(engine.ObjectCount(), scene);
    EXPECT_EQ(engine.KeptObjectCount(), 0u);
}
