// The campaign levels as shipped: each elimination level holds as many soldiers as its
// objective text promises, in two to four waves with a threshold each, on a navigation
// mesh with cover; the rocket supply, the standing player and the extraction point are
// where the levels need them; the bonus scenes carry their own level.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/navigation/components/NavMeshSurface.h"
#include "engine/physics/components/BoxCollider.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/campaign/ExtractionPoint.h"
#include "game/campaign/InGameController.h"
#include "game/campaign/MissionManager.h"
#include "game/campaign/_LevelManager.h"
#include "kits/KitTypes.h"
#include "kits/soldiers/AISoldier.h"
#include "kits/soldiers/SoldierHealth.h"
#include "game/hud/InGameUIController.h"
#include "tests/support/ShippedGame.h"

using engine::GameObject;
using game::_LevelManager;

namespace {

struct ShippedLevelsTest : ::testing::Test, test::ShippedGame {
    // Starts a bonus level as the menu does: the bonus mission selected, then its scene.
    std::string LoadBonusLevel(int levelNo) {
        const std::string scene = catalogue->GetSceneName("Bonus Mission", levelNo);
        catalogue->SetSelectedMission("Bonus Mission");
        catalogue->SelectedLevel = levelNo;
        engine.services().scenes.LoadNow(scene);
        return scene;
    }

};

// The first number in an objective text ("... all 10 of them.").
int PromisedEnemies(const std::string& text) {
    std::smatch m;
    return std::regex_search(text, m, std::regex("[0-9]+")) ? std::stoi(m.str()) : -1;
}

struct Shape {
    int waves = 0, enemies = 0;
    bool rockets = false, standing = false, extraction = false;
};

Shape Inspect(_LevelManager& level) {
    Shape s;
    const auto& lv = level.currentLevel;
    s.waves = static_cast<int>(lv.Enemies.size());
    EXPECT_EQ(lv.nextWave.size(), lv.Enemies.size());
    for (const auto& wave : lv.Enemies) {
        if (!wave) {
            ADD_FAILURE() << "a wave that is not there";
            continue;
        }
        const int n = wave->transform().childCount();
        EXPECT_GE(n, 1);
        s.enemies += n;
        for (int i = 0; i < n; ++i)
            EXPECT_NE(wave->transform().GetChild(i)->gameObject().GetComponent<kits::AISoldier>(), nullptr)
                << wave->name() << " child " << i << " is not a soldier";
    }
    for (int threshold : lv.nextWave) EXPECT_GE(threshold, 1);
    s.rockets = lv.hasRGP;
    if (lv.hasRGP) {
        EXPECT_EQ(lv.hasRGPIn.size(), lv.Enemies.size());
        EXPECT_GE(lv.totalRGP, 1);
    }
    s.standing = lv.ifPlayerStanding;
    s.extraction = lv.GoToExractionPoint && lv.GoToExractionPoint->GetComponent<game::ExtractionPoint>();
    EXPECT_TRUE(lv.playerPos);
    // Ground with a navigation mesh, and cover to fight from.
    EXPECT_NE(level.gameObject().GetComponentInChildren<engine::NavMeshSurface>(true), nullptr);
    std::vector<engine::BoxCollider*> colliders;
    level.gameObject().GetComponentsInChildren(colliders, true);
    EXPECT_GT(colliders.size(), 10u);
    return s;
}

TEST_F(ShippedLevelsTest, EliminationLevelsMatchTheirObjectives) {
    ASSERT_NE(catalogue, nullptr);
    const int levels[] = {0, 1, 2, 5, 10, 11};
    int withRockets = 0, standing = 0;
    for (int levelNo : levels) {
        const std::string name = game::InGameController::LevelTemplateName(levelNo);
        SCOPED_TRACE(name);
        GameObject* root = engine::Instantiate(engine::Resources::Load(name));
        ASSERT_NE(root, nullptr);
        auto* level = root->GetComponent<_LevelManager>();
        ASSERT_NE(level, nullptr);
        const Shape s = Inspect(*level);
        EXPECT_GE(s.waves, 2);
        EXPECT_LE(s.waves, 4);
        EXPECT_EQ(s.enemies, PromisedEnemies(catalogue->GetCurrentObjective("Mission_1", levelNo)));
        EXPECT_EQ(s.extraction, levelNo == 11);  // only the last level ends at the extraction point
        withRockets += s.rockets;
        standing += s.standing;
        engine::Destroy(root);
        engine.Frame(0.02);
    }
    EXPECT_GE(withRockets, 1);
    EXPECT_GE(standing, 1);
}

TEST_F(ShippedLevelsTest, BonusScenesCarryTheirOwnLevel) {
    ASSERT_NE(catalogue, nullptr);
    for (int levelNo : {0, 2}) {
        const std::string scene = LoadBonusLevel(levelNo);
        SCOPED_TRACE(scene);
        auto* level = engine::FindObjectOfType<_LevelManager>(true);
        ASSERT_NE(level, nullptr);
        const Shape s = Inspect(*level);
        EXPECT_EQ(s.enemies, PromisedEnemies(catalogue->GetCurrentObjective("Bonus Mission", levelNo)));
    }
}

// The in-game controller builds nothing for the bonus mission; it plays the level
// the scene carries, wave by wave, to the win.
TEST_F(ShippedLevelsTest, BonusLevelsAreWonByKillingTheirSoldiers) {
    ASSERT_NE(catalogue, nullptr);
    for (int levelNo : {0, 2}) {
        const std::string scene = LoadBonusLevel(levelNo);
        SCOPED_TRACE(scene);
        engine.Frame(1.0 / 60);
        auto* controller = game::InGameController::Instance();
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(controller->_levelManager.get(), nullptr);
        _LevelManager& level = *controller->_levelManager;
        const int total = level.GetTotalEnemies();
        ASSERT_GT(total, 0);
        engine::FindObjectOfType<game::InGameUIController>()->TAPTOPlay();
        for (int frame = 0; frame < 600 && !controller->isMissionComplete; ++frame) {
            // Every live soldier of the waves out so far is shot down.
            for (const auto& wave : level.currentLevel.Enemies)
                for (int i = 0; wave && wave->activeInHierarchy() && i < wave->transform().childCount(); ++i)
                    if (auto* h = wave->transform().GetChild(i)->gameObject().GetComponent<kits::SoldierHealth>();
                        h && !h->IsDead())
                        h->ApplyDamage(1000.0f);
            engine.Frame(1.0 / 60);
        }
        EXPECT_TRUE(controller->isMissionComplete);
        EXPECT_FALSE(controller->isGameOver);
        EXPECT_EQ(level.GetTotalEnemiesKilled(), total);
        EXPECT_EQ(level.GetTotalEnemyLeft(), 0);
    }
}

// The last campaign level is not won by the last kill; walking into the extraction
// point wins it.
TEST_F(ShippedLevelsTest, LastLevelEndsAtTheExtractionPoint) {
    ASSERT_NE(catalogue, nullptr);
    catalogue->SetSelectedMission("Mission_1");
    catalogue->SelectedLevel = 11;
    engine.services().scenes.LoadNow(catalogue->GetSceneName());
    engine.Frame(1.0 / 60);
    auto* controller = game::InGameController::Instance();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->_levelManager.get(), nullptr);
    _LevelManager& level = *controller->_levelManager;
    engine::FindObjectOfType<game::InGameUIController>()->TAPTOPlay();
    for (int frame = 0; frame < 600 && level.GetTotalEnemyLeft() > 0; ++frame) {
        for (const auto& wave : level.currentLevel.Enemies)
            for (int i = 0; wave && wave->activeInHierarchy() && i < wave->transform().childCount(); ++i)
                if (auto* h = wave->transform().GetChild(i)->gameObject().GetComponent<kits::SoldierHealth>();
                    h && !h->IsDead())
                    h->ApplyDamage(1000.0f);
        engine.Frame(1.0 / 60);
    }
    EXPECT_EQ(level.GetTotalEnemyLeft(), 0);
    for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60);
    EXPECT_FALSE(controller->isMissionComplete);

    GameObject* point = level.currentLevel.GoToExractionPoint.get();
    ASSERT_NE(point, nullptr);
    controller->Player->transform().SetPosition(point->transform().position() + glm::vec3(0.0f, 0.1f, 0.0f));
    for (int i = 0; i < 30 && !controller->isMissionComplete; ++i) engine.Frame(1.0 / 60);
    EXPECT_TRUE(controller->isMissionComplete);
    EXPECT_FALSE(controller->isGameOver);
}

} // namespace
