// The objective levels as shipped: what their objectives promise is in their
// templates, the ladder of level 7 is climbed once the player has come near it, and
// the wreck of level 9 drops its wheels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"
#include "engine/physics/components/BoxCollider.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/campaign/BombController.h"
#include "game/campaign/HostageController.h"
#include "game/campaign/MissionManager.h"
#include "game/campaign/_LevelManager.h"
#include "game/hud/InGameUIController.h"
#include "kits/KitTypes.h"
#include "kits/fps/ExplosiveObject.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/fps/FPSRigidBodyWalker.h"
#include "kits/fps/SmoothMouseLook.h"
#include "kits/soldiers/SquadCaptain.h"
#include "tests/support/ShippedGame.h"

using engine::GameObject;

namespace {

// Loads campaign levels through the shipped catalogue and plays them at 60 frames a second. Level
// numbers count from 0 while the templates count from 1, so Play(6) brings up Mission_7 and
// Play(8) Mission_9.
struct ShippedObjectiveLevelsTest : ::testing::Test, test::ShippedGame {
    // Level `levelNo` (from 0) of the campaign, its objective tapped away (the waves out) when `tap`.
    void Play(int levelNo, bool tap = true) {
        // Mission and level are set first because GetSceneName() takes no arguments and answers
        // for the current selection.
        catalogue->SetSelectedMission("Mission_1");
        catalogue->SelectedLevel = levelNo;
        engine.services().scenes.LoadNow(catalogue->GetSceneName());
        // Six frames let the new scene start before the HUD is looked up and tapped.
        Run(0.1);
        if (!tap) return;
        if (auto* hud = engine::FindObjectOfType<game::InGameUIController>()) hud->TAPTOPlay();
    }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so a product just under a whole number
        // does not lose one: 0.1 s is 6 frames, 19 s is 1140.
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) engine.Frame(1.0f / 60.0f);
    }
    template <class T>
    std::vector<T*> All() {
        std::vector<T*> out;
        // The true includes inactive objects, so things in waves that are not out yet are found
        // too.
        engine.FindObjectsOfType(out, true);
        return out;
    }

};

TEST_F(ShippedObjectiveLevelsTest, BombLevelsCarryABombWithChargesThatDecidesTheLevel) {
    for (int levelNo : {3, 8}) {
        SCOPED_TRACE(levelNo);
        Play(levelNo);
        const auto bombs = All<game::BombController>();
        // Exactly one bomb, in step with the single special task expected below.
        ASSERT_EQ(bombs.size(), 1u);
        EXPECT_GE(bombs[0]->allBombSpots.size(), 2u);
        for (const auto& charge : bombs[0]->allBombSpots) EXPECT_TRUE(charge && charge->GetComponent<kits::ExplosiveObject>());
        EXPECT_TRUE(bombs[0]->MainBombObject);
        auto* level = engine::FindObjectOfType<game::_LevelManager>();
        EXPECT_TRUE(level->isToDefuseBomb);
        EXPECT_EQ(level->currentLevel.totalSpecialTask, 1);
        EXPECT_GE(level->currentLevel.Enemies.size(), 2u) << "guarded by waves";
    }
}

TEST_F(ShippedObjectiveLevelsTest, TheCompoundHoldsTwoHostagesAndTheFactoryTwoMarkedCommandersAmongSoldiers) {
    Play(6);
    int hostages = 0;
    // A hostage counts only with both the flag and the tag; each match adds 1.
    for (auto* h : All<game::HostageController>()) hostages += h->isHostage && h->gameObject().tag() == "Hostage";
    EXPECT_EQ(hostages, 2);
    EXPECT_EQ(engine::FindObjectOfType<game::_LevelManager>()->currentLevel.totalSpecialTask, 2);

    Play(7);
    int targets = 0;
    for (auto* h : All<game::HostageController>()) targets += h->isToKill;
    EXPECT_EQ(targets, 2);
    auto* level = engine::FindObjectOfType<game::_LevelManager>();
    EXPECT_EQ(level->currentLevel.totalSpecialTask, 2);
    EXPECT_GT(level->GetTotalEnemies(), 10) << "ordinary soldiers around them";
}

TEST_F(ShippedObjectiveLevelsTest, TheStoresLadderIsClimbedOnceThePlayerHasComeNearIt) {
    Play(6);
    GameObject* ladder = GameObject::Find("Mission_7/Ladder");
    ASSERT_NE(ladder, nullptr);
    auto* trigger = ladder->GetComponent<engine::BoxCollider>();
    // Off at the start, so the check after the move shows that coming near is what enables it.
    EXPECT_FALSE(trigger->enabled());
    auto* player = engine::FindObjectOfType<kits::FPSPlayer>();
    // East of the store, facing its wall (west), walking on.
    player->transform().SetPosition({30.0f, 0.05f, -10.0f});
    // A yaw of -90 turns the view towards negative x, so pushing the Vertical axis walks the
    // player at the ladder.
    engine::FindObjectOfType<kits::SmoothMouseLook>()->LookAt(-90.0f, 0.0f);
    Run(0.2);
    EXPECT_TRUE(trigger->enabled()) << "the zone by the ladder switched it on";
    // The axis stays pushed until it is set back to 0, which carries the player to the ladder, up
    // it and off its top.
    engine::Input::state().SetAxis(engine::InputName("Vertical").id, 1.0f);
    auto* walker = player->gameObject().GetComponent<kits::FPSRigidBodyWalker>();
    bool climbed = false;
    for (int i = 0; i < 600 && !climbed; ++i) {
        engine.Frame(1.0f / 60.0f);
        climbed = walker->isClimbing();
    }
    // Without this stop the next loop would end at once for a player who never climbed. Both loops
    // give up after 600 frames, 10 s.
    ASSERT_TRUE(climbed);
    for (int i = 0; i < 600 && walker->isClimbing(); ++i) engine.Frame(1.0f / 60.0f);
    // Released before the last second so that the player settles instead of walking on across the
    // roof.
    engine::Input::state().SetAxis(engine::InputName("Vertical").id, 0.0f);
    Run(1.0);
    // Starting from y = 0.05 and x = 30, the player has to end both about 4.2 up and west of x =
    // 26, which rules out a fall back to the foot.
    EXPECT_NEAR(player->transform().position().y, 4.2f, 0.15f) << "on the roof";
    EXPECT_LT(player->transform().position().x, 26.0f);
}

TEST_F(ShippedObjectiveLevelsTest, TheWreckDropsItsWheelsAndIsGoneAfter20SecondsAndTheSquadIsAssembled) {
    Play(8, false);  // nobody out to shoot the player meanwhile
    GameObject* wreck = GameObject::Find("Mission_9/Wreck");
    ASSERT_NE(wreck, nullptr);
    // Found by its bare name; the parent check below confirms that it has left the wreck.
    GameObject* wheel = GameObject::Find("Wheel_FL");
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->transform().parent(), nullptr) << "detached from the wreck";
    const float startY = wheel->transform().position().y;
    Run(2.0);
    EXPECT_LT(wheel->transform().position().y, startY - 0.2f) << "it fell";
    // Taken while both objects are alive, since the raw pointers cannot be used once the objects
    // are destroyed.
    engine::Handle<GameObject> w(wheel), body(wreck);
    // With the 0.1 s in Play and the 2 s of falling this makes 21.1 s, just past the 20 s delay.
    Run(19.0);
    EXPECT_FALSE(w);
    EXPECT_FALSE(body);
    const auto captains = All<kits::SquadCaptain>();  // in the first wave, not out yet
    ASSERT_EQ(captains.size(), 1u);
    EXPECT_EQ(captains[0]->Members().size(), 2u);
}

} // namespace
