/*
 * Checks how the callbacks that the game installs in the shooter and soldier kits turn kit events
 * into mission results. A test builds a PlayScene, usually starts it so that the controller
 * installs the hooks, and then either causes the event through a kit component, as ApplyDamage
 * does, or calls the KitHooks function itself. The outcome is read from the controller, the level,
 * the body, the store or the input. The hooks are reached through static accessors, so the scene
 * and its tests share them without passing them around.
 */
#include <gtest/gtest.h>

#include "engine/graphics/Camera.h"
#include "engine/physics/components/BoxCollider.h"
#include "game/player/InputControl.h"
#include "game/player/KitHooks.h"
#include "kits/fps/FpsHooks.h"
#include "kits/soldiers/AISoldier.h"
#include "kits/soldiers/NPCRegistry.h"
#include "kits/soldiers/SoldierHealth.h"
#include "kits/soldiers/SoldierHooks.h"
#include "tests/game/campaign/CampaignTestSupport.h"

using campaigntest::PlayScene;
using game::KitHooks;

TEST(KitHooks, TheControllerInstallsThemWithItsRegistry) {
    PlayScene s;
    // The registry exists before Start, so the controller has one to pick up; both NPCMgr and the
    // installed pointer must then be this same object.
    auto* registry = engine::GameObject::Create("NPCs")->AddComponent<kits::NPCRegistry>();
    // Empty before Start, which shows that the callbacks found below were put there by starting
    // the scene.
    EXPECT_FALSE(kits::FpsHooks::Current()->onPlayerHit);
    s.Start();
    EXPECT_EQ(s.controller->NPCMgr.get(), registry);
    EXPECT_EQ(kits::NPCRegistry::Installed(), registry);
    EXPECT_TRUE(kits::FpsHooks::Current()->onPlayerHit);
    EXPECT_TRUE(kits::FpsHooks::Current()->onGrenadeThrown);
    EXPECT_TRUE(kits::SoldierHooks::Current().OnSoldierDied);
}

TEST(KitHooks, ArmourTakesTheHitsAndRunsOutAtZero) {
    struct Case {
        float armour;
        float hit;
        float left;
        bool stillWorn;
    };
    // 12.5 of armour taking 12.5 runs out exactly; 13.5 keeps one point; a bigger hit stops at 0.
    for (const Case& c : {Case{12.5f, 12.5f, 0.0f, false}, Case{13.5f, 12.5f, 1.0f, true},
                          Case{12.5f, 13.5f, 0.0f, false}, Case{100.0f, 12.5f, 87.5f, true}}) {
        SCOPED_TRACE(std::to_string(c.armour) + " - " + std::to_string(c.hit));
        PlayScene s;
        s.Start();
        s.controller->ActivateArmor();
        // Set after the armour is activated, so the hit meets the amount of the case.
        s.body->armourPoints = c.armour;
        s.body->ApplyDamage(c.hit, nullptr);
        EXPECT_FLOAT_EQ(s.body->armourPoints, c.left);
        EXPECT_EQ(s.controller->isArmorActive, c.stillWorn);
        // With 12.5 of armour and a hit of 13.5, the point left over is dropped and not taken from
        // health.
        EXPECT_FLOAT_EQ(s.body->hitPoints, 100.0f);  // health untouched while armour is worn
    }
}

TEST(KitHooks, WithoutArmourHitsLowerHealthAndDeathFailsTheMission) {
    PlayScene s;
    s.Start();
    s.body->ApplyDamage(40.0f, nullptr);
    EXPECT_FLOAT_EQ(s.body->hitPoints, 60.0f);
    EXPECT_FALSE(s.controller->isGameOver);
    // 100 - 40 leaves 60, so this hit lands exactly on zero, and zero already counts as death.
    s.body->ApplyDamage(60.0f, nullptr);
    EXPECT_TRUE(s.controller->isGameOver);
    EXPECT_EQ(campaigntest::TraceEvents(s.trace, "mission_failed").size(), 1u);
    // A body that is down takes no more hits.
    s.body->ApplyDamage(10.0f, nullptr);
    EXPECT_FLOAT_EQ(s.body->hitPoints, 0.0f);
}

TEST(KitHooks, HitsAreIgnoredOnceTheMissionIsWon) {
    PlayScene s;
    s.Start();
    s.controller->MissionComplete();
    // More than the full 100 points, so it would kill if the won mission let it through.
    s.body->ApplyDamage(150.0f, nullptr);
    EXPECT_FLOAT_EQ(s.body->hitPoints, 100.0f);
    EXPECT_FALSE(s.controller->isGameOver);
}

TEST(KitHooks, DeathmatchDeathStopsTheControlsInsteadOfFailing) {
    PlayScene s;
    engine::PlayerPrefs::SetString("DifficultyLevel", "Medium");
    s.Start("Mission_2", 0);
    // A grenade pull in progress gives the death something to undo: the return to idle shows that
    // the controls were stopped.
    s.weapons->pullGrenadeState = kits::PlayerWeapons::kGrenadePulling;
    s.body->ApplyDamage(200.0f, nullptr);
    EXPECT_FALSE(s.controller->isGameOver);
    EXPECT_EQ(s.weapons->pullGrenadeState, kits::PlayerWeapons::kGrenadeIdle);
}

TEST(KitHooks, EnemySoldierDeathsCountForTheLevelWithTheirSpecialFlag) {
    PlayScene s;
    s.Start();
    // With one special kill asked for, a single flagged enemy death is enough to complete the
    // mission.
    s.Level()->currentLevel.isSpecialTask = true;
    s.Level()->currentLevel.totalSpecialTask = 1;
    engine::GameObject* enemy = engine::GameObject::Create("Enemy");
    engine::GameObject* friendObject = engine::GameObject::Create("Friend");
    // Kept inactive while the team is set, so that the soldier wakes already on the player's side.
    friendObject->SetActive(false);
    friendObject->AddComponent<kits::AISoldier>()->team = kits::AISoldier::kPlayerTeam;
    friendObject->SetActive(true);

    // The special flag is true here, yet nothing is counted: the team decides before the flag
    // matters.
    KitHooks::OnSoldierDied(*friendObject, true, "");
    EXPECT_EQ(s.Level()->GetTotalEnemiesKilled(), 0);
    // This object has no AISoldier and still counts as an enemy. The kill total rises to 1, but
    // without the flag it does not meet the special task.
    KitHooks::OnSoldierDied(*enemy, false, "");
    EXPECT_EQ(s.Level()->GetTotalEnemiesKilled(), 1);
    EXPECT_FALSE(s.controller->isMissionComplete);
    KitHooks::OnSoldierDied(*enemy, true, "");
    EXPECT_TRUE(s.controller->isMissionComplete);
}

TEST(KitHooks, AimOnTargetHoldsFireOnlyWithAutoFire) {
    PlayScene s;
    auto* input = s.player->AddComponent<game::InputControl>();
    s.Start();
    for (bool autoFire : {false, true}) {
        s.controller->isAutoFire = autoFire;
        KitHooks::OnAimTargetChanged(*s.body, true);
        // Being on target holds fire just when auto fire is on, so the setting itself is the
        // expected value; leaving the target releases it in both cases.
        EXPECT_EQ(input->fireHold, autoFire);
        KitHooks::OnAimTargetChanged(*s.body, false);
        EXPECT_FALSE(input->fireHold);
    }
}

TEST(KitHooks, GrenadeThrownSpendsOneUnlessEverythingIsUnlocked) {
    for (const char* unlockedAll : {"", "true", "True"}) {
        SCOPED_TRACE(unlockedAll);
        PlayScene s;
        s.Start();
        engine::PlayerPrefs::SetString("unlockedAll", unlockedAll);
        const int before = s.store->GetGrenadeCount();
        KitHooks::OnGrenadeThrown();
        // The comparison is case-sensitive: "true" leaves the count as it was, while "True" still
        // costs one grenade.
        EXPECT_EQ(s.store->GetGrenadeCount(), std::string(unlockedAll) == "true" ? before : before - 1);
    }
}

TEST(KitHooks, WithoutAControllerTheKitsPlayByTheirOwnRules) {
    PlayScene s;  // no controller woken
    // With a null controller the hit falls through to the body's own rule, 100 - 30 = 70.
    KitHooks::Install(nullptr);
    s.body->ApplyDamage(30.0f, nullptr);
    EXPECT_FLOAT_EQ(s.body->hitPoints, 70.0f);
    engine::GameObject* enemy = engine::GameObject::Create("Enemy");
    KitHooks::OnSoldierDied(*enemy, false, "");  // nothing to count it, nothing breaks
    KitHooks::OnAimTargetChanged(*s.body, true);
}

TEST(KitHooks, SwitchingAutoFireWhileAimingAtATargetHoldsAndReleasesAtTheNextFrame) {
    PlayScene s;
    auto* input = s.player->AddComponent<game::InputControl>();
    engine::GameObject* view = engine::GameObject::Create("View");
    view->transform().SetParent(&s.player->transform(), false);
    view->transform().SetLocalPosition({0, 1.6f, 0});
    s.body->viewCamera = view->AddComponent<engine::Camera>();
    engine::GameObject* target = engine::GameObject::Create("Target");
    target->SetTag("Flesh");
    // Six units along Z at the camera's own height of 1.6, so an unrotated player at the origin
    // looks level into the collider.
    target->transform().SetPosition({0, 1.6f, 6});
    target->AddComponent<engine::BoxCollider>();
    s.Start();
    // Placed after Start, so the position and heading it leaves cannot spoil the aim.
    s.player->transform().SetPosition({0, 0, 0});
    s.player->transform().SetRotation(glm::quat(1, 0, 0, 0));
    for (int i = 0; i < 3; ++i) s.Frame();
    ASSERT_TRUE(s.body->aimingAtTarget());
    EXPECT_FALSE(input->fireHold);
    // The target stays in view across the switch, so the hold must come from the changed setting
    // and not from a new aim.
    s.controller->isAutoFire = true;  // as the HUD's toggle does
    s.Frame();
    EXPECT_TRUE(input->fireHold);
    s.controller->isAutoFire = false;
    s.Frame();
    EXPECT_FALSE(input->fireHold);
}

TEST(KitHooks, AKilledSoldierOfAWaveCountsOnceForTheLevel) {
    PlayScene s;
    s.Start();
    s.controller->StartGameLevel();
    // A real soldier in wave 0 of the level.
    engine::GameObject* wave = s.Level()->currentLevel.Enemies[0].get();
    engine::GameObject* soldier = engine::GameObject::Create("Soldier");
    soldier->SetActive(false);
    // Joined to the wave while still inactive, so the soldier wakes as a child of the wave object.
    soldier->transform().SetParent(&wave->transform(), false);
    soldier->AddComponent<kits::AISoldier>()->isSpecialEnemy = false;
    auto* health = soldier->AddComponent<kits::SoldierHealth>();
    soldier->SetActive(true);
    health->ApplyDamage(500.0f);
    health->ApplyDamage(500.0f);  // a body that is down dies once
    // A death counted twice would give 2 here and "2/7" in the text.
    EXPECT_EQ(s.Level()->GetTotalEnemiesKilled(), 1);
    EXPECT_EQ(s.enemyText->text(), "1/7");
}
