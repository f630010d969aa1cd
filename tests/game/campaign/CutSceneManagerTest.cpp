/*
 * Checks when a cut-scene hands over to the game: by itself after 53 s, or at once through
 * StartGamePlay. CutScene sets up the player's camera, the controller and the manager in the order
 * they have to wake, and the tests then step time across each deadline. Trace events show that the
 * hand-over and the level build happen once, whichever way it ends.
 */
#include <gtest/gtest.h>

#include "engine/graphics/Camera.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/campaign/CutSceneManager.h"
#include "tests/game/campaign/ObjectiveTestSupport.h"

using campaigntest::ObjectiveScene;
using game::CutSceneManager;

namespace {

struct CutScene {
    engine::Camera* camera = nullptr;
    CutSceneManager* manager = nullptr;
    engine::GameObject* skip = nullptr;
    engine::Handle<engine::GameObject> object;

    // The play scene's controller wakes first, then the cut-scene, as in a level scene.
    explicit CutScene(ObjectiveScene& s) {
        engine::GameObject* view = engine::GameObject::Create("View");
        view->transform().SetParent(&s.player->transform(), false);
        camera = view->AddComponent<engine::Camera>();
        camera->farClipPlane = 800.0f;
        game::InGameController* c = s.Start("Mission_1", 0);
        // The camera has to be in the controller's list before the cut-scene object is activated
        // below, since its far clip distance is saved and later restored to 800.
        c->PlayerCameras.emplace_back(camera);
        engine::GameObject* o = engine::GameObject::Create("CutScene");
        o->SetActive(false);
        manager = o->AddComponent<CutSceneManager>();
        skip = engine::GameObject::Create("Skip");
        manager->skipButton = skip;
        o->SetActive(true);
        // The handle turns false when the object is removed, which the raw manager pointer cannot
        // show. Do not use manager after that.
        object = o;
        // This frame counts towards the cut-scene's time, so each deadline in the tests is reached
        // 0.1 s earlier than their own Run calls add up to.
        s.Frame(0.1f);
    }
};

int Instantiated(const ObjectiveScene& s, const std::string& name) {
    int n = 0;
    // Adds 1 for each matching event, as a bool converts to 0 or 1. The default given to value()
    // keeps an event without a template from throwing.
    for (const auto& e : campaigntest::TraceEvents(s.trace, "instantiate")) n += e.value("template", "") == name;
    return n;
}

} // namespace

TEST(CutSceneManager, AFirstCutSceneIsWatchedWholeThenHandsOverToTheLevelBuiltOnce) {
    ObjectiveScene s;
    CutScene cut(s);
    EXPECT_EQ(engine::PlayerPrefs::GetString("isCutScenePlayed"), "True");
    // While it plays the player's body is put away and its camera distance saved.
    EXPECT_FALSE(s.player->activeSelf());
    EXPECT_FALSE(cut.skip->activeSelf());
    s.Run(6.0f);
    EXPECT_FALSE(cut.skip->activeSelf()) << "no skip button for a first-time player";
    // 0.1 + 6.0 + 46.5 is 52.6 s, just short of the hand-over at 53 s; the next 0.6 s leads to
    // 53.2 s and past it.
    s.Run(46.5f);
    EXPECT_FALSE(cut.manager->GamePlayCalled());
    s.Run(0.6f);
    EXPECT_TRUE(cut.manager->GamePlayCalled());
    EXPECT_TRUE(s.player->activeSelf());
    EXPECT_EQ(cut.camera->farClipPlane, 800.0f);
    EXPECT_FALSE(cut.object->activeSelf());
    EXPECT_EQ(Instantiated(s, "Mission_1"), 1);
    EXPECT_EQ(s.Level()->GetTotalEnemies(), 7);
    EXPECT_EQ(s.Events("cutscene_end"), 1);
    s.Run(2.1f);
    EXPECT_FALSE(cut.object) << "removed 2 s after the hand-over";
}

TEST(CutSceneManager, ASecondCutSceneShowsTheSkipButtonAfter5SecondsAndSkipsAtOnce) {
    ObjectiveScene s;
    // Has to come before CutScene is built, because the cut-scene writes the same key itself as it
    // begins.
    engine::PlayerPrefs::SetString("isCutScenePlayed", "True");
    CutScene cut(s);
    // With the first frame this makes 4.9 s, and the next 0.2 s crosses the 5 s mark.
    s.Run(4.8f);
    EXPECT_FALSE(cut.skip->activeSelf());
    s.Run(0.2f);
    EXPECT_TRUE(cut.skip->activeSelf());
    cut.manager->StartGamePlay();
    EXPECT_TRUE(cut.manager->GamePlayCalled());
    EXPECT_TRUE(s.player->activeSelf());
    EXPECT_EQ(cut.camera->farClipPlane, 800.0f);
    // The scheduled hand-over at 53 s no longer does anything, nor a second press.
    cut.manager->StartGamePlay();
    s.Run(50.0f);
    EXPECT_EQ(s.Events("cutscene_end"), 1);
    EXPECT_EQ(Instantiated(s, "Mission_1"), 1);
}
