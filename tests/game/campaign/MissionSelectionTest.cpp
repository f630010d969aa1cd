// The level-selection scene's screen: survival behind the loading bar, the level
// selection scene again, and back to the main menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/campaign/MissionSelection.h"
#include "kits/KitTypes.h"
#include "tests/support/TestFiles.h"

using engine::GameObject;

namespace {

constexpr double kFrame = 1.0 / 60;

// The constructor brings up the shipped level-selection scene, so each test starts with that scene
// active and one scene_load for it already in the trace.
struct MissionSelectionTest : ::testing::Test {
    test::TempDir dir{"fps_mission_selection"};
    // Declared after dir because Config() takes the trace path from dir.path while the engine is
    // being built. Members are destroyed in reverse, so the engine also goes before its trace
    // directory.
    engine::Engine engine{Config()};

    MissionSelectionTest() {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        kits::RegisterKitTypes();
        game::RegisterGameTypes();
        engine::Instantiate(engine::Resources::Load("pluginMangers"));
        engine.Frame(kFrame);
        engine.services().scenes.LoadNow("LevelSelection");
        engine.Frame(kFrame);
    }
    engine::EngineConfig Config() {
        engine::EngineConfig c;
        c.contentDir = std::string(FPS_TEST_FIXTURES) + "/../../content";
        c.tracePath = (dir.path / "trace.jsonl").string();
        return c;
    }
    static void Press(const char* path) {
        // A failed ASSERT leaves only Press, not the test that called it, so a missing button is
        // reported and the test still runs on.
        GameObject* go = GameObject::Find(path);
        ASSERT_NE(go, nullptr) << path;
        go->GetComponent<engine::Button>()->Press();
    }
    std::vector<std::string> Loads() const {
        std::vector<std::string> scenes;
        // Keeps the order of the trace; the default "" lets lines without an event or scene key
        // pass through without throwing.
        for (const auto& e : test::ReadJsonLines(dir.path / "trace.jsonl"))
            if (e.value("event", "") == "scene_load") scenes.push_back(e.value("scene", ""));
        return scenes;
    }
};

TEST_F(MissionSelectionTest, SurvivalShowsTheLoadingScreenAtOnceAndTheBarFollowsTheLoad) {
    auto* screen = engine::FindObjectOfType<game::MissionSelection>();
    ASSERT_NE(screen, nullptr);
    engine::Slider* bar = screen->LoadingBar.get();
    ASSERT_NE(bar, nullptr);
    Press("Canvas/SurvivalButton");
    EXPECT_TRUE(screen->loadingPanel->activeInHierarchy());
    std::vector<float> progress;
    // Sampling comes before the frame, so bar is read only while its own scene is active. The cap
    // of 120 frames gives the load two seconds.
    for (int i = 0; i < 120 && engine::SceneManager::ActiveSceneName() == "LevelSelection"; ++i) {
        progress.push_back(bar->value());
        engine.Frame(kFrame);
    }
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "ArabicScene");
    ASSERT_GE(progress.size(), 3u);
    EXPECT_GT(progress.back(), progress.front());
    // Equal neighbours are allowed, since a frame may bring no progress; only a step back fails.
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
}

TEST_F(MissionSelectionTest, LevelsReloadsTheLevelSelectionSceneAndBackOpensTheMainMenu) {
    Press("Canvas/LevelsButton");
    engine.Frame(kFrame);
    // The first entry is the fixture's own load, the second the button's. The active scene's name
    // alone could not show a reload.
    EXPECT_EQ(Loads(), (std::vector<std::string>{"LevelSelection", "LevelSelection"}));
    Press("Canvas/BackButton");
    engine.Frame(kFrame);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenuUI");
}

} // namespace
