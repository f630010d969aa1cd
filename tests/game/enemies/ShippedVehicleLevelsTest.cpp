// The vehicle levels as shipped: the valley road of level 5 (armed trucks with their
// escorts), the airfield of level 10 (the helicopter and the ground troops) and the
// convoy of the second bonus level hold as many enemies as the catalogue promises,
// every vehicle is armed and drives to its firing point, and each level is won by
// destroying its vehicles and soldiers; the convoy reaching the border loses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/campaign/InGameController.h"
#include "game/campaign/MissionManager.h"
#include "game/campaign/_LevelManager.h"
#include "game/enemies/Enemy_VahicleController.h"
#include "game/enemies/HeliController.h"
#include "game/hud/InGameUIController.h"
#include "game/weapons/WS_WeaponLauncher.h"
#include "kits/KitTypes.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/paths/SplineMove.h"
#include "kits/soldiers/SoldierHealth.h"
#include "tests/support/ShippedGame.h"

using engine::GameObject;
using game::_LevelManager;

namespace {

struct Count {
    int trucks = 0, helicopters = 0, soldiers = 0;
    int total() const { return trucks + helicopters + soldiers; }
};

bool Armed(const game::WS_WeaponLauncher* launcher) { return launcher && launcher->Missile; }

// Counts a level's waves and checks each vehicle is armed and (a truck) drives a path
// whose firing-point event calls it.
Count Inspect(_LevelManager& level) {
    Count n;
    for (const auto& wave : level.currentLevel.Enemies) {
        if (!wave) {
            ADD_FAILURE() << "a wave that is not there";
            continue;
        }
        for (int i = 0; i < wave->transform().childCount(); ++i) {
            GameObject& e = wave->transform().GetChild(i)->gameObject();
            SCOPED_TRACE(e.name());
            if (auto* truck = e.GetComponent<game::Enemy_VahicleController>()) {
                ++n.trucks;
                EXPECT_TRUE(Armed(truck->WeaponLauncher.get()));
                EXPECT_TRUE(truck->GunTransform);
                EXPECT_TRUE(truck->EnemyHealthObj);
                EXPECT_TRUE(truck->DeadVahicle);
                auto* mover = e.GetComponent<kits::SplineMove>();
                if (!mover || !mover->pathContainer) {
                    ADD_FAILURE() << "a truck without its path";
                    continue;
                }
                EXPECT_GE(mover->pathContainer->transform().childCount(), 2);
                bool firingPoint = false;
                for (const kits::WaypointEvent& ev : mover->events)
                    for (const engine::BoundCall& call : ev.calls.calls)
                        firingPoint = firingPoint || (call.target.get() == truck && call.method &&
                                                      call.method->name == "VahicleReachedToPointOfFire");
                EXPECT_TRUE(firingPoint);
            } else if (auto* heli = e.GetComponent<game::HeliController>()) {
                ++n.helicopters;
                EXPECT_GE(heli->WeaponLauncher.size(), 1u);
                for (const auto& launcher : heli->WeaponLauncher) EXPECT_TRUE(Armed(launcher.get()));
                EXPECT_TRUE(heli->GunTransform);
                EXPECT_TRUE(heli->DeadVahicle);
            } else {
                EXPECT_NE(e.GetComponent<kits::SoldierHealth>(), nullptr) << "neither a vehicle nor a soldier";
                ++n.soldiers;
            }
        }
    }
    return n;
}

struct ShippedVehicleLevelsTest : ::testing::Test, test::ShippedGame {

    // Loads the level's scene as the menu does and taps to play; the level's manager.
    _LevelManager* Play(const std::string& mission, int levelNo) {
        catalogue->SetSelectedMission(mission);
        catalogue->SelectedLevel = levelNo;
        engine.services().scenes.LoadNow(catalogue->GetSceneName(mission, levelNo));
        engine.Frame(1.0 / 60);
        controller = game::InGameController::Instance();
        if (!controller || !controller->_levelManager) return nullptr;
        engine::FindObjectOfType<game::InGameUIController>()->TAPTOPlay();
        return controller->_levelManager.get();
    }

    // Destroys every vehicle and shoots every live soldier of the waves out so far, frame
    // by frame, until the mission ends or `frames` have passed.
    void ClearWaves(_LevelManager& level, int frames) {
        for (int frame = 0; frame < frames && !controller->isMissionComplete && !controller->isGameOver; ++frame) {
            for (const auto& wave : level.currentLevel.Enemies)
                for (int i = 0; wave && wave->activeInHierarchy() && i < wave->transform().childCount(); ++i) {
                    GameObject& e = wave->transform().GetChild(i)->gameObject();
                    if (auto* t = e.GetComponent<game::Enemy_VahicleController>()) t->ApplyDamage(1000.0f);
                    if (auto* h = e.GetComponent<game::HeliController>()) h->ApplyDamageByMessage(1000.0f);
                    if (auto* s = e.GetComponent<kits::SoldierHealth>(); s && !s->IsDead()) s->ApplyDamage(1000.0f);
                }
            engine.Frame(1.0 / 60);
        }
    }

    game::InGameController* controller = nullptr;
};

} // namespace

TEST_F(ShippedVehicleLevelsTest, TheValleyRoadAndTheAirfieldHoldWhatTheirObjectivesPromise) {
    ASSERT_NE(catalogue, nullptr);
    struct Case {
        int levelNo;
        int trucks, helicopters;
    };
    for (const Case& c : {Case{4, 4, 0}, Case{9, 0, 1}}) {
        const std::string name = game::InGameController::LevelTemplateName(c.levelNo);
        SCOPED_TRACE(name);
        GameObject* root = engine::Instantiate(engine::Resources::Load(name));
        ASSERT_NE(root, nullptr);
        auto* level = root->GetComponent<_LevelManager>();
        ASSERT_NE(level, nullptr);
        const Count n = Inspect(*level);
        EXPECT_EQ(n.trucks, c.trucks);
        EXPECT_EQ(n.helicopters, c.helicopters);
        EXPECT_GE(n.soldiers, 8);  // the escorts and the ground troops
        EXPECT_EQ(n.total(), catalogue->ObjectiveTimerOrTotalKill("Mission_1", c.levelNo));
        EXPECT_EQ(level->currentLevel.nextWave.size(), level->currentLevel.Enemies.size());
        EXPECT_TRUE(level->currentLevel.hasRGP);
        engine::Destroy(root);
        engine.Frame(0.02);
    }
}

TEST_F(ShippedVehicleLevelsTest, VehicleLevelsAreWonByDestroyingTheVehiclesAndTheSoldiers) {
    ASSERT_NE(catalogue, nullptr);
    for (int levelNo : {4, 9}) {
        SCOPED_TRACE(levelNo);
        _LevelManager* level = Play("Mission_1", levelNo);
        ASSERT_NE(level, nullptr);
        const int total = level->GetTotalEnemies();
        EXPECT_EQ(total, catalogue->ObjectiveTimerOrTotalKill("Mission_1", levelNo));
        ClearWaves(*level, 1200);
        EXPECT_TRUE(controller->isMissionComplete);
        EXPECT_FALSE(controller->isGameOver);
        EXPECT_EQ(level->GetTotalEnemiesKilled(), total);
        EXPECT_EQ(level->GetTotalEnemyLeft(), 0);
    }
}

TEST_F(ShippedVehicleLevelsTest, TheConvoyIsWonByDestroyingItsFourTrucks) {
    ASSERT_NE(catalogue, nullptr);
    _LevelManager* level = Play("Bonus Mission", 1);
    ASSERT_NE(level, nullptr);
    const Count n = Inspect(*level);
    EXPECT_EQ(n.trucks, 4);
    EXPECT_EQ(n.total(), 4);
    ClearWaves(*level, 120);
    EXPECT_TRUE(controller->isMissionComplete);
    EXPECT_EQ(level->GetTotalEnemiesKilled(), 4);
}

TEST_F(ShippedVehicleLevelsTest, TheConvoyReachingTheBorderLosesTheMission) {
    ASSERT_NE(catalogue, nullptr);
    _LevelManager* level = Play("Bonus Mission", 1);
    ASSERT_NE(level, nullptr);
    std::vector<kits::SplineMove*> movers;
    level->gameObject().GetComponentsInChildren(movers, true);
    ASSERT_EQ(movers.size(), 4u);
    // The same roads twenty times as fast: the first truck reaches the border in about 7 s.
    for (kits::SplineMove* m : movers) m->speed *= 20.0f;
    auto* player = controller->Player->GetComponent<kits::FPSPlayer>();
    ASSERT_NE(player, nullptr);
    player->hitPoints = 1e6f;  // the convoy's fire does not end it first
    int frames = 0;
    for (; frames < 60 * 20 && !controller->isGameOver; ++frames) engine.Frame(1.0 / 60);
    EXPECT_TRUE(controller->isGameOver);
    EXPECT_FALSE(controller->isMissionComplete);
    EXPECT_GT(frames, 60 * 5);  // not before a truck has driven the whole road
    EXPECT_EQ(level->GetTotalEnemiesKilled(), 0);
}
