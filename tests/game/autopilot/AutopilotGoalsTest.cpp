// The autopilot's planner on the shipped levels, each made into a small fixture: the
// soldiers taken out (counted dead, as the HUD would show them) so that what is left
// is the objective itself. The planner taps the objective panel, walks the player to
// the bomb and holds DEFUSE, waits for the enemies-left rule before it rescues the
// hostages, goes for the marked targets and the extraction point, closes the grenade
// video offer and leaves through the result panel's button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/time/Time.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/autopilot/Autopilot.h"
#include "game/autopilot/AutopilotGoals.h"
#include "game/campaign/BombController.h"
#include "game/campaign/CutSceneManager.h"
#include "game/campaign/HostageController.h"
#include "game/campaign/InGameController.h"
#include "game/campaign/MissionManager.h"
#include "game/campaign/_LevelManager.h"
#include "game/deathmatch/TDM_Handler.h"
#include "game/enemies/Enemy_VahicleController.h"
#include "game/deathmatch/TDM_Manager.h"
#include "game/hud/InGameUIController.h"
#include "kits/KitTypes.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/soldiers/AISoldier.h"
#include "tests/support/ShippedGame.h"

using engine::GameObject;
using game::AutopilotGoal;

namespace {

struct AutopilotGoalsTest : ::testing::Test, test::ShippedGame {

    // Loads the level scene of `mission` and `levelNo` and puts the autopilot with its
    // planner on the player. Nothing is tapped: that is the planner's.
    void Play(const std::string& mission, int levelNo) {
        catalogue->SetSelectedMission(mission);
        catalogue->SelectedLevel = levelNo;
        engine.services().scenes.LoadNow(catalogue->GetSceneName());
        Run(0.05);
        auto* body = engine::FindObjectOfType<kits::FPSPlayer>(true);
        ASSERT_NE(body, nullptr);
        pilot = body->gameObject().AddComponent<game::Autopilot>();
        pilot->skill = 1.0f;
        goals = body->gameObject().AddComponent<game::AutopilotGoals>();
        goalsHandle = engine::Handle<game::AutopilotGoals>(goals);
        controller = game::InGameController::Instance();
        ASSERT_NE(controller, nullptr);
    }

    // Takes every soldier out of the level and counts `dead` of them dead on the level
    // manager (the HUD's enemy count), all of them when -1.
    void RemoveSoldiers(int left = 0) {
        std::vector<kits::AISoldier*> soldiers;
        engine.FindObjectsOfType(soldiers, true);
        for (kits::AISoldier* s : soldiers) engine::Destroy(&s->gameObject());
        game::_LevelManager* level = controller->_levelManager.get();
        ASSERT_NE(level, nullptr);
        while (level->GetTotalEnemyLeft() > left) level->EnemyDead(false);
    }

    // Runs frames of 1/60 s until `done` or `seconds` of game time (unscaled) are up.
    template <class F>
    bool RunUntil(double seconds, F done) {
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            engine.Frame(1.0f / 60.0f);
        }
        return done();
    }
    void Run(double seconds) {
        RunUntil(seconds, [] { return false; });
    }
    // The objective panel tapped away by the planner.
    bool Tapped() {
        game::InGameUIController* hud = controller->ref_InGameUIController.get();
        return hud && RunUntil(20.0, [&] { return goals->taps > 0 && !hud->objectivePanel->activeInHierarchy(); });
    }
    std::string GoalName() const { return goalsHandle ? goalsHandle->goalName : std::string("(left the level)"); }

    template <class T>
    std::vector<T*> All() {
        std::vector<T*> out;
        engine.FindObjectsOfType(out, true);
        return out;
    }

    game::Autopilot* pilot = nullptr;
    game::AutopilotGoals* goals = nullptr;
    engine::Handle<game::AutopilotGoals> goalsHandle;
    game::InGameController* controller = nullptr;
};

TEST_F(AutopilotGoalsTest, TapsTheObjectiveOnlyOnceItsButtonShowsAndThenThePanelIsGone) {
    Play("Mission_1", 0);
    game::InGameUIController* hud = controller->ref_InGameUIController.get();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->objectivePanel && hud->objectivePanel->activeInHierarchy());
    Run(0.2);
    EXPECT_EQ(goals->CurrentGoal(), AutopilotGoal::Objective);
    EXPECT_FALSE(hud->objectiveBtn->activeInHierarchy()) << "still typing";
    EXPECT_EQ(goals->taps, 0);
    ASSERT_TRUE(RunUntil(20.0, [&] { return !hud->objectivePanel->activeInHierarchy(); }));
    Run(0.05);
    EXPECT_EQ(goals->taps, 1);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_NE(goals->CurrentGoal(), AutopilotGoal::Objective);
}

TEST_F(AutopilotGoalsTest, WalksIntoTheBombAndHoldsDefuseUntilItIsDefused) {
    Play("Mission_1", 3);  // the warehouse: the bomb is 56 m from the start, inside
    ASSERT_TRUE(Tapped());
    RemoveSoldiers();
    auto bombs = All<game::BombController>();
    ASSERT_EQ(bombs.size(), 1u);
    engine::Handle<game::BombController> bomb(bombs[0]);
    ASSERT_TRUE(RunUntil(2.0, [&] { return goals->CurrentGoal() == AutopilotGoal::Bomb; }));
    ASSERT_TRUE(RunUntil(80.0, [&] { return controller->isMissionComplete || controller->isGameOver; }))
        << "goal " << goals->goalName << ", bomb " << (bomb ? bomb->LastTimeText() : "gone");
    EXPECT_TRUE(controller->isMissionComplete);
    EXPECT_GE(goals->defuseHolds, 1);
    EXPECT_EQ(goals->bombsDefused, 1);
}

TEST_F(AutopilotGoalsTest, RescuesTheHostagesOnlyOnceFewerThanTwoEnemiesAreLeft) {
    Play("Mission_1", 6);  // the compound: two hostages, 18 guards
    ASSERT_TRUE(Tapped());
    RemoveSoldiers(3);  // three still counted: the rule holds the rescue back
    Run(8.0);
    EXPECT_NE(goals->CurrentGoal(), AutopilotGoal::Hostage);
    EXPECT_NE(goals->CurrentGoal(), AutopilotGoal::Rescue);
    EXPECT_EQ(goals->hostagesRescued, 0);
    controller->_levelManager->EnemyDead(false);
    controller->_levelManager->EnemyDead(false);  // one left: rescues are allowed now
    ASSERT_TRUE(RunUntil(90.0, [&] { return controller->isMissionComplete || controller->isGameOver; }))
        << "goal " << goals->goalName << ", rescued " << goals->hostagesRescued;
    EXPECT_TRUE(controller->isMissionComplete);
    EXPECT_EQ(goals->hostagesRescued, 2);
    for (auto* h : All<game::HostageController>())
        if (h->isHostage) EXPECT_TRUE(h->IsRescued());
}

TEST_F(AutopilotGoalsTest, WaitsOutTheFirstCutSceneThenHuntsTheMarkedTargets) {
    Play("Mission_1", 7);  // the factory, with its cut-scene; two commanders
    ASSERT_TRUE(RunUntil(60.0, [&] { return goals->taps > 0; })) << "the objective comes after the cut-scene";
    EXPECT_GE(engine::Time::time(), game::CutSceneManager::kCutSceneLength) << "a first cut-scene has no SKIP";
    auto* cut = engine::FindObjectOfType<game::CutSceneManager>(true);
    EXPECT_TRUE(!cut || cut->GamePlayCalled());
    RemoveSoldiers();
    ASSERT_TRUE(RunUntil(2.0, [&] { return goals->CurrentGoal() == AutopilotGoal::KillTarget; }));
    ASSERT_TRUE(RunUntil(120.0, [&] { return controller->isMissionComplete || controller->isGameOver; }))
        << "goal " << goals->goalName;
    EXPECT_TRUE(controller->isMissionComplete);
    for (auto* h : All<game::HostageController>())
        if (h->isToKill) EXPECT_TRUE(h->IsDead());
}

TEST_F(AutopilotGoalsTest, GoesToTheExtractionPointOnceEveryEnemyIsDown) {
    Play("Mission_1", 11);  // the headquarters: the point is beyond it
    ASSERT_TRUE(Tapped());
    RemoveSoldiers(1);
    Run(3.0);
    EXPECT_NE(goals->CurrentGoal(), AutopilotGoal::Extraction) << "one enemy still counted";
    EXPECT_FALSE(controller->isMissionComplete);
    controller->_levelManager->EnemyDead(false);
    ASSERT_TRUE(RunUntil(2.0, [&] { return goals->CurrentGoal() == AutopilotGoal::Extraction; }));
    ASSERT_TRUE(RunUntil(90.0, [&] { return controller->isMissionComplete || controller->isGameOver; }))
        << "goal " << goals->goalName;
    EXPECT_TRUE(controller->isMissionComplete);
}

TEST_F(AutopilotGoalsTest, HoldsItsGroundWhileATruckDrivesUpAndGoesOnOnceItIsDestroyed) {
    Play("Mission_1", 4);  // the valley road: the first truck sets off down the road
    ASSERT_TRUE(Tapped());
    RemoveSoldiers(controller->_levelManager->GetTotalEnemyLeft() - 1);  // the escort out; the truck counts
    auto trucks = All<game::Enemy_VahicleController>();
    ASSERT_FALSE(trucks.empty());
    game::Enemy_VahicleController* truck = nullptr;
    for (auto* t : trucks)
        if (t->gameObject().activeInHierarchy()) truck = t;
    ASSERT_NE(truck, nullptr);
    ASSERT_TRUE(RunUntil(2.0, [&] { return goals->CurrentGoal() == AutopilotGoal::Vehicle; }));
    const glm::vec3 start = pilot->transform().position();
    const glm::vec3 truckStart = truck->transform().position();
    Run(12.0);
    EXPECT_GT(glm::length(truck->transform().position() - truckStart), 10.0f) << "the truck drove up";
    EXPECT_LT(glm::length(pilot->transform().position() - start), goals->holdRadius + 2.0f) << "held its ground";
    truck->ApplyDamage(10000.0f);
    ASSERT_TRUE(RunUntil(2.0, [&] { return goals->CurrentGoal() != AutopilotGoal::Vehicle; }));
    EXPECT_EQ(goals->CurrentGoal(), AutopilotGoal::Fight) << "nothing left to hold against: the Autopilot hunts";
}

TEST_F(AutopilotGoalsTest, ClosesTheGrenadeVideoOfferAndPlayGoesOn) {
    Play("Mission_1", 0);
    ASSERT_TRUE(Tapped());
    controller->ref_InGameUIController->OpenGrenadeVideoPanel();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    const int taps = goals->taps;
    ASSERT_TRUE(RunUntil(5.0, [&] { return engine::Time::timeScale() == 1.0f; }));
    EXPECT_EQ(goals->taps, taps + 1);
    EXPECT_EQ(goals->adsClosed, 1);
    EXPECT_FALSE(controller->ref_InGameUIController->GrenadeVideoPanel->activeInHierarchy());
}

// After a win the result panel's NEXT leads to mission selection; after a loss HOME
// leads to the main menu's first screen.
TEST_F(AutopilotGoalsTest, LeavesTheResultPanelThroughTheButtonThePlayerWouldTap) {
    struct Case {
        bool win;
        const char* menu;
    };
    for (const Case& c : {Case{true, "MissionSelection"}, Case{false, "MainMenu"}}) {
        SCOPED_TRACE(c.win ? "won" : "lost");
        Play("Mission_1", 0);
        ASSERT_TRUE(Tapped());
        if (c.win) RemoveSoldiers();  // the last kill wins an elimination level
        else controller->LevelFailed();
        ASSERT_TRUE(c.win ? controller->isMissionComplete : controller->isGameOver);
        ASSERT_TRUE(RunUntil(60.0, [&] { return engine::SceneManager::ActiveSceneName() == "MainMenuUI"; }))
            << "goal " << GoalName();
        EXPECT_EQ(catalogue->CurrentMenu, c.menu);
        EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    }
}

TEST_F(AutopilotGoalsTest, ClosesTheCrossPromotionOverTheResultPanelBeforeLeaving) {
    Play("Mission_1", 0);
    ASSERT_TRUE(Tapped());
    controller->LevelFailed();
    ASSERT_TRUE(RunUntil(10.0, [&] { return controller->ref_InGameUIController->CurrentPanel() != nullptr; }));
    const int closed = goals->adsClosed;
    engine::Handle<GameObject> ad(engine::Instantiate(engine::Resources::Load("PrefabUI/CustomAd")));
    ASSERT_TRUE(ad);
    ASSERT_TRUE(RunUntil(30.0, [&] { return !ad; })) << "goal " << GoalName();
    EXPECT_EQ(goals->adsClosed, closed + 1);
    EXPECT_NE(engine::SceneManager::ActiveSceneName(), "MainMenuUI") << "the ad went first";
    ASSERT_TRUE(RunUntil(30.0, [&] { return engine::SceneManager::ActiveSceneName() == "MainMenuUI"; }));
}

TEST_F(AutopilotGoalsTest, ContinuesFromTheDeathmatchBoardOnceItCanBePressed) {
    engine::PlayerPrefs::SetString("DifficultyLevel", "Easy");
    Play("Mission_2", 0);
    Run(4.0);  // the teams come out; a match has no objective panel
    EXPECT_EQ(goals->CurrentGoal(), AutopilotGoal::Deathmatch);
    game::TDM_Manager* match = controller->_tdmManager.get();
    ASSERT_NE(match, nullptr);
    while (!game::TDM_Manager::isTDMOver.get()) match->KillCounterManager(game::TDM_Handler::Team::Enemy);
    ASSERT_TRUE(RunUntil(30.0, [&] { return engine::SceneManager::ActiveSceneName() == "MainMenuUI"; }))
        << "goal " << GoalName();
    EXPECT_EQ(catalogue->CurrentMenu, "ModeSelection");
}

} // namespace
