/*
 * Starts a PlayScene with a mission name and a zero-based level number, then checks what the
 * controller built and how later calls change it. Stored settings and weapon purchases go in
 * between making the scene and calling Start, because set-up reads them. Results are read from
 * three places: public fields, private fields printed by name, and the event trace the scene
 * records. The level manager reports kills back to the controller, so some tests win a mission
 * through EnemyDead and others call MissionComplete or LevelFailed directly. Both outcome calls
 * share one rule, that the first outcome stands.
 */
#include <gtest/gtest.h>

#include "engine/graphics/Camera.h"
#include "tests/game/campaign/CampaignTestSupport.h"

using campaigntest::PlayScene;
using campaigntest::TraceEvents;
using game::InGameController;

namespace {

// Collects level_index from the analytics events of one name, in trace order. An event without an
// index adds -1, so a missing parameter shows up as a wrong value instead of vanishing.
std::vector<int> AnalyticsLevels(const std::filesystem::path& trace, const std::string& name, bool withMission) {
    std::vector<int> out;
    for (const auto& e : TraceEvents(trace, "analytics")) {
        if (e.value("name", "") != name) continue;
        const auto& p = e["params"];
        // An event counts only when the presence of level_name equals the flag. The true and false
        // calls therefore split the events of one name between them, with no event in both.
        if (p.contains("level_name") != withMission) continue;
        out.push_back(p.value("level_index", -1));
    }
    return out;
}

} // namespace

TEST(InGameController, TemplateNamesCountLevelsFromOne) {
    // Level numbers start at zero and template names at one, so level 4 asks for "Mission_5".
    EXPECT_EQ(InGameController::LevelTemplateName(0), "Mission_1");
    EXPECT_EQ(InGameController::LevelTemplateName(4), "Mission_5");
    EXPECT_EQ(InGameController::ArenaTemplateName("Medium"), "Medium_TDM");
}

TEST(InGameController, LevelZeroBuildsMission1AndPlacesThePlayer) {
    PlayScene s;
    InGameController* c = s.Start("Mission_1", 0);
    ASSERT_NE(s.Level(), nullptr);
    EXPECT_EQ(s.Level()->gameObject().name(), "Level");
    EXPECT_FALSE(InGameController::isTDM);
    EXPECT_TRUE(s.pauseBtn->activeSelf());
    EXPECT_EQ(c->levelNo, 0);
    EXPECT_EQ(c->SelectedMission, "Mission_1");
    // Set-up writes 0/N with the level's enemy count.
    EXPECT_EQ(s.enemyText->text(), "0/7");
    const glm::vec3 p = s.player->transform().position();
    EXPECT_FLOAT_EQ(p.x, 4.0f);
    EXPECT_FLOAT_EQ(p.z, -6.0f);
    const auto starts = TraceEvents(s.trace, "mission_start");
    // This has to stop the test on failure, since the next lines index the first element.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["mission"], "Mission_1");
    EXPECT_EQ(starts[0]["level"], 0);
}

TEST(InGameController, LevelFourBuildsMission5AndAnalyticsCountFromZeroThenOne) {
    PlayScene s;
    InGameController* c = s.Start("Mission_1", 4);
    ASSERT_NE(s.Level(), nullptr);
    // The built object keeps its own name from the content, "Level5" here and "Level" for level 0,
    // so it cannot be looked up by the template name.
    EXPECT_EQ(s.Level()->gameObject().name(), "Level5");
    s.Frame();  // first activation: screen visit and level start
    c->MissionComplete();
    // For the same level 4, level_start carries the zero-based number and level_complete the
    // one-based 5. The completion is sent twice, once without level_name and once with it, and
    // both copies carry 5.
    EXPECT_EQ(AnalyticsLevels(s.trace, "level_start", false), std::vector<int>{4});
    EXPECT_EQ(AnalyticsLevels(s.trace, "level_complete", false), std::vector<int>{5});
    EXPECT_EQ(AnalyticsLevels(s.trace, "level_complete", true), std::vector<int>{5});
    bool inGameScreen = false;
    for (const auto& e : TraceEvents(s.trace, "analytics"))
        if (e.value("name", "") == "screen_visit" && e["params"].value("screen_name", "") == "InGameScreen")
            inGameScreen = true;
    EXPECT_TRUE(inGameScreen);
}

TEST(InGameController, DeathmatchBuildsTheDifficultyArenaAndHidesPause) {
    PlayScene s;
    // Chooses the arena: "Medium" leads to the template "Medium_TDM". It is stored before Start so
    // that set-up finds it.
    engine::PlayerPrefs::SetString("DifficultyLevel", "Medium");
    s.Start("Mission_2", 0);
    EXPECT_TRUE(InGameController::isTDM);
    EXPECT_FALSE(s.pauseBtn->activeSelf());
    // An arena has no level manager, so code that runs in both modes has to cope with a null
    // level.
    EXPECT_EQ(s.Level(), nullptr);
    EXPECT_NE(engine::GameObject::Find("Arena"), nullptr);
    s.Frame();
    bool deathMatch = false, levelStart = false;
    for (const auto& e : TraceEvents(s.trace, "analytics")) {
        if (e.value("name", "") == "screen_visit" && e["params"].value("screen_name", "") == "DeathMatch")
            deathMatch = true;
        if (e.value("name", "") == "level_start") levelStart = true;
    }
    EXPECT_TRUE(deathMatch);
    // A deathmatch reports its screen visit on the first frame but no level_start, which belongs
    // to campaign levels.
    EXPECT_FALSE(levelStart);
}

TEST(InGameController, IsTDMKeepsItsValueForOtherMissions) {
    PlayScene s;
    // The flag is static and set before Start. A mission name that is neither campaign nor
    // deathmatch must leave it as it was, so true has to survive set-up.
    InGameController::isTDM = true;
    s.Start("Some Other Mission", 0);
    EXPECT_TRUE(InGameController::isTDM);
    EXPECT_EQ(PlayScene::Print(*s.controller, "isTDM"), "true");
}

TEST(InGameController, WonThenLostInOneFrameStaysWon) {
    PlayScene s;
    InGameController* c = s.Start();
    c->MissionComplete();
    c->LevelFailed();
    // The repeated win checks more than the flags: the trace event and the analytics event must
    // each still be there exactly once.
    c->MissionComplete();
    EXPECT_TRUE(c->isMissionComplete);
    EXPECT_FALSE(c->isGameOver);
    EXPECT_EQ(TraceEvents(s.trace, "mission_complete").size(), 1u);
    EXPECT_TRUE(TraceEvents(s.trace, "mission_failed").empty());
    EXPECT_EQ(AnalyticsLevels(s.trace, "level_complete", false).size(), 1u);
    EXPECT_TRUE(AnalyticsLevels(s.trace, "level_fail", false).empty());
}

TEST(InGameController, LostThenWonStaysLost) {
    PlayScene s;
    InGameController* c = s.Start();
    c->LevelFailed();
    c->MissionComplete();
    EXPECT_TRUE(c->isGameOver);
    EXPECT_FALSE(c->isMissionComplete);
    const auto failed = TraceEvents(s.trace, "mission_failed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]["mission"], "Mission_1");
    // The trace event keeps the zero-based level 0, while the level_fail analytics event below
    // counts the same level as 1.
    EXPECT_EQ(failed[0]["level"], 0);
    EXPECT_EQ(AnalyticsLevels(s.trace, "level_fail", true), std::vector<int>{1});
    // The rocket button is ignored once the mission is over.
    c->PlayerRPGPressed();
    EXPECT_FALSE(PlayScene::Print(*c, "isRPGLoaded") == "true");
}

TEST(InGameController, EnemyReadOut) {
    PlayScene s;
    InGameController* c = s.Start("Mission_1", 4);  // twelve enemies
    // Set-up shows the zero together with the total. Passing 0 to UpdateTotalEnemyText later gives
    // a bare "0" instead, and so does a negative number; only positive numbers are followed by the
    // total.
    EXPECT_EQ(s.enemyText->text(), "0/12");
    c->UpdateTotalEnemyText(3);
    EXPECT_EQ(s.enemyText->text(), "3/12");
    c->UpdateTotalEnemyText(0);
    EXPECT_EQ(s.enemyText->text(), "0");
    c->UpdateTotalEnemyText(-2);
    EXPECT_EQ(s.enemyText->text(), "0");
}

TEST(InGameController, WeaponCycleStartsWithTheEquippedWeaponThenTheOwnedOnes) {
    PlayScene s;
    // Bought before Start, because the cycle is put together during set-up from what the store
    // holds then.
    s.store->PurchaseWeapon("Pistol");
    s.store->PurchaseWeapon("M4");
    InGameController* c = s.Start();
    // AK47 is the equipped starter (kit index 2), then the owned ones in kit order.
    EXPECT_EQ(c->UnlockedWeaponsIndex, (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(s.weapons->firstWeapon, 2);
    // True means the weapon is already in the cycle: M4 was bought and is listed, RPG was not.
    EXPECT_TRUE(c->CheckIfNotAdded("M4"));
    EXPECT_FALSE(c->CheckIfNotAdded("RPG"));
}

TEST(InGameController, NextWeaponWrapsAroundTheCycle) {
    PlayScene s;
    s.store->PurchaseWeapon("Pistol");
    s.store->PurchaseWeapon("M4");
    InGameController* c = s.Start();
    s.Frame();  // the kit takes its start weapon in hand
    ASSERT_EQ(s.ActiveWeapon(), "AK47");
    // The cycle is AK47, Pistol, M4. Starting from AK47, the third press wraps round to it, and
    // the fourth shows that stepping goes on normally after the wrap.
    const char* expected[] = {"Pistol", "M4", "AK47", "Pistol"};
    for (const char* name : expected) {
        c->NextWeapon();
        EXPECT_EQ(s.ActiveWeapon(), name);
    }
    EXPECT_EQ(PlayScene::Print(*c, "lastWeaponIndex"), "1");
}

TEST(InGameController, RocketButtonPressedThreeTimes) {
    PlayScene s;
    InGameController* c = s.Start();
    // A frame has to pass first so that AK47 is really in hand; the launcher gives back the weapon
    // that was held when it was taken out.
    s.Frame();
    c->ShowRPGButton(true);
    auto* pulse = s.rpgButton->GetComponent<game::ButtonPulse>();
    ASSERT_EQ(s.ActiveWeapon(), "AK47");

    // Each press toggles. The launcher comes out and the button stops pulsing, the next press
    // restores AK47 and the pulse, and the third shows that the toggle can be used again.
    c->PlayerRPGPressed();
    EXPECT_EQ(s.ActiveWeapon(), "RPG");
    EXPECT_FALSE(pulse->enabled());
    c->PlayerRPGPressed();
    EXPECT_EQ(s.ActiveWeapon(), "AK47");
    EXPECT_TRUE(pulse->enabled());
    c->PlayerRPGPressed();
    EXPECT_EQ(s.ActiveWeapon(), "RPG");
    EXPECT_EQ(PlayScene::Print(*c, "isRPGLoaded"), "true");

    // Cycling from the launcher puts the weapon held before it back.
    c->NextWeapon();
    EXPECT_EQ(s.ActiveWeapon(), "AK47");
    EXPECT_EQ(PlayScene::Print(*c, "isRPGLoaded"), "false");
}

TEST(InGameController, RocketSupplyAndButtonByWave) {
    PlayScene s;
    s.Start();  // Mission_1: 5 rockets, offered in wave 1 only
    kits::WeaponBehavior* launcher = s.weapons->WeaponAt(s.weapons->IndexOf("RPG"));
    EXPECT_EQ(launcher->ammo, 5);
    EXPECT_EQ(launcher->maxAmmo, 5);
    EXPECT_FALSE(s.rpgButton->activeSelf());
    s.controller->StartGameLevel();
    // Wave 0 holds three enemies, so the third kill releases wave 1, the wave in which this level
    // offers the rockets. Until then the button stays hidden.
    for (int i = 0; i < 3; ++i) s.Level()->EnemyDead(false);
    EXPECT_TRUE(s.rpgButton->activeSelf());
    EXPECT_TRUE(s.rpgButton->GetComponent<game::ButtonPulse>()->enabled());
}

TEST(InGameController, RequiredGunOverridesTheStartWeapon) {
    PlayScene s;
    s.Start();
    InGameController* c = s.controller;
    // M4 was not bought in this scene. The override both adds it to the cycle and makes kit index
    // 3 the start weapon.
    c->OverridePlayerWeapon("M4");
    EXPECT_EQ(s.weapons->firstWeapon, 3);
    EXPECT_TRUE(c->CheckIfNotAdded("M4"));
    const size_t before = c->UnlockedWeapons.size();
    // Asking again must not add a second entry, and an unknown name must change neither the list
    // nor the start weapon chosen before.
    c->OverridePlayerWeapon("M4");
    c->OverridePlayerWeapon("No Such Gun");
    EXPECT_EQ(c->UnlockedWeapons.size(), before);
    EXPECT_EQ(s.weapons->firstWeapon, 3);
}

TEST(InGameController, AddAllWeaponsLeavesOutUnarmedAndTheLastThree) {
    PlayScene s;
    InGameController* c = s.Start();
    // AK47 is in the list from set-up already, so the call has to fill in the others without
    // listing it twice.
    c->AddAllWeapons();
    // AK47 first (equipped), then Pistol, M4 and RPG; never "!Unarmed", Knife, Flare, Binocular.
    EXPECT_EQ(c->UnlockedWeaponsIndex, (std::vector<int>{2, 1, 3, 4}));
}

TEST(InGameController, AutoFireFollowsTheStoredSwitch) {
    for (float stored : {0.0f, 1.0f}) {
        // Each value gets its own scene, because the switch is read during set-up. It is stored as
        // a float, with 1 for on and 0 for off.
        PlayScene s;
        engine::PlayerPrefs::SetFloat("isAutoFireOn", stored);
        EXPECT_EQ(s.Start()->isAutoFire, stored == 1.0f);
    }
}

TEST(InGameController, ArmourGivesTheBodyAHundredPoints) {
    PlayScene s;
    InGameController* c = s.Start();
    c->ActivateArmor();
    EXPECT_TRUE(c->isArmorActive);
    EXPECT_FLOAT_EQ(s.body->armourPoints, 100.0f);
    c->DeActivateArmor();
    EXPECT_FALSE(c->isArmorActive);
}

TEST(InGameController, TargetPreviewHidesThePlayerAndRestoresTheCameras) {
    PlayScene s;
    InGameController* c = s.Start();
    engine::GameObject* camObject = engine::GameObject::Create("WorldCam");
    auto* cam = camObject->AddComponent<engine::Camera>();
    cam->farClipPlane = 800.0f;
    // The preview works on the cameras in this list at the time of the call, so one added after
    // Start is covered too.
    c->PlayerCameras.emplace_back(cam);
    c->ShowTargetBeforeStart();
    EXPECT_FALSE(s.player->activeSelf());
    // Pulling the far plane in to 0.5 leaves this camera almost nothing to draw. The old distance
    // must be remembered, since 800 is expected back once the game begins.
    EXPECT_FLOAT_EQ(cam->farClipPlane, 0.5f);
    c->BeginGameBtnPressed();
    EXPECT_TRUE(s.player->activeSelf());
    EXPECT_FLOAT_EQ(cam->farClipPlane, 800.0f);
}

TEST(InGameController, MissingOrBrokenLevelTemplatesAreLoggedAndLeaveTheSceneStanding) {
    struct Case {
        int level;
        const char* log;
    };
    // Mission_3 has no wave manager; Mission_4 does not exist.
    for (const Case& c : {Case{2, "\"Mission_3\" has no _LevelManager"}, Case{3, "\"Mission_4\" does not exist"}}) {
        SCOPED_TRACE(c.log);
        PlayScene s;
        InGameController* controller = s.Start("Mission_1", c.level);
        EXPECT_EQ(s.Level(), nullptr);
        controller->StartGameLevel();  // nothing to start, nothing breaks
        s.Frame();
        int lines = 0;
        for (const auto& e : TraceEvents(s.trace, "log"))
            if (e.value("text", "").find(c.log) != std::string::npos) ++lines;
        // Set-up, StartGameLevel and a frame have all met the missing level by now, yet the
        // problem must be reported only once.
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(TraceEvents(s.trace, "level_error").size(), 1u);
    }
}

TEST(InGameController, BonusSceneLevelIsTakenFromTheScene) {
    PlayScene s;
    // The scene carries its own level; "Bonus Mission" builds nothing.
    engine::GameObject* level = engine::GameObject::Create("BonusLevel");
    // Kept inactive while the waves are filled in, so that the manager wakes with a finished
    // record when it is switched on below.
    level->SetActive(false);
    auto* manager = level->AddComponent<game::_LevelManager>();
    engine::GameObject* wave = engine::GameObject::Create("Wave0");
    wave->transform().SetParent(&level->transform(), false);
    for (int i = 0; i < 2; ++i) engine::GameObject::Create("E")->transform().SetParent(&wave->transform(), false);
    manager->currentLevel.Enemies.emplace_back(wave);
    // Two kills make up the only wave. The first must not win and the second must, as there is no
    // further wave to release.
    manager->currentLevel.nextWave = {2};
    level->SetActive(true);

    InGameController* c = s.Start("Bonus Mission", 0);
    ASSERT_EQ(s.Level(), manager);
    EXPECT_EQ(s.enemyText->text(), "0/2");
    c->StartGameLevel();
    EXPECT_TRUE(wave->activeSelf());
    manager->EnemyDead(false);
    EXPECT_FALSE(c->isMissionComplete);
    manager->EnemyDead(false);
    EXPECT_TRUE(c->isMissionComplete);
}

// Printing answers "<no field>" for a name it does not know, so a field that is renamed or dropped
// from registration fails here under its own name.
TEST(InGameController, EveryFieldIsReadableByName) {
    PlayScene s;
    InGameController* c = s.Start();
    for (const char* field : {"SelectedMission", "levelNo", "simpleLevel", "TDM", "_levelManager", "totalEnemyPerLevel",
                              "UnlockedWeapons", "UnlockedWeaponsIndex", "lastWeaponIndex", "currentWeaponIndex",
                              "isCurrentWeaponSet", "isRPGLoaded", "isMissionComplete", "isGameOver", "isAutoFire",
                              "isArmorActive", "isAllEnemyRemoved", "PreviousCamValue", "isTDM", "_Instance"})
        EXPECT_NE(PlayScene::Print(*c, field), "<no field>") << field;
    EXPECT_EQ(PlayScene::Print(*c, "totalEnemyPerLevel"), "7");
    // AK47 stands first in the cycle, at position 0, so a 2 shows that lastWeaponIndex holds the
    // index in the kit.
    EXPECT_EQ(PlayScene::Print(*c, "lastWeaponIndex"), "2");
}

TEST(InGameController, BonusSceneLevelAfterTheControllerIsTakenWhenItFirstRuns) {
    PlayScene s;
    InGameController* c = s.Start("Bonus Mission", 0);
    EXPECT_EQ(s.Level(), nullptr);
    // The scene's level wakes after the controller, as a later root of the scene does.
    engine::GameObject* level = engine::GameObject::Create("BonusLevel");
    level->SetActive(false);
    auto* manager = level->AddComponent<game::_LevelManager>();
    engine::GameObject* wave = engine::GameObject::Create("Wave0");
    wave->transform().SetParent(&level->transform(), false);
    engine::GameObject::Create("E")->transform().SetParent(&wave->transform(), false);
    manager->currentLevel.Enemies.emplace_back(wave);
    manager->currentLevel.nextWave = {1};
    level->SetActive(true);
    // No level existed during set-up. The controller looks again when it first runs, and then also
    // fills in the enemy text, giving "0/1".
    s.Frame();
    ASSERT_EQ(s.Level(), manager);
    EXPECT_EQ(s.enemyText->text(), "0/1");
    c->StartGameLevel();
    manager->EnemyDead(false);
    EXPECT_TRUE(c->isMissionComplete);
}

TEST(InGameController, CampaignWithoutItsTemplateDoesNotTakeAnotherLevel) {
    PlayScene s;
    engine::GameObject* level = engine::GameObject::Create("Stray");
    // An active manager is in the scene before Start, just as in the bonus case. A campaign
    // mission must still not adopt it, neither in set-up nor in the first frame, because it would
    // play the wrong level.
    level->AddComponent<game::_LevelManager>();
    s.Start("Mission_1", 3);  // no Mission_4 template
    s.Frame();
    EXPECT_EQ(s.Level(), nullptr);
    EXPECT_TRUE(s.pauseBtn->activeSelf());  // the player can still pause and leave
}

TEST(InGameController, SetUpAgainAfterACutSceneBuildsTheLevelOnce) {
    PlayScene s;
    s.store->PurchaseWeapon("M4");
    InGameController* c = s.Start();
    game::_LevelManager* first = s.Level();
    // Runs set-up a second time. It must keep the level it has, since a second copy would bring
    // its own enemies and count.
    c->SkipOrLoadLevelAfterCutScene();
    EXPECT_EQ(s.Level(), first);
    int managers = 0;
    s.engine->ForEachObject([&](engine::GameObject& o) {
        // Objects already marked for destruction are skipped, because they stay in the scene until
        // the frame ends and would be counted as a second level.
        if (o.GetComponent<game::_LevelManager>() && !o.IsDestroying()) ++managers;
    });
    EXPECT_EQ(managers, 1);
    // AK47 and the bought M4 appear once each, so the repeated set-up has not appended to the old
    // list.
    EXPECT_EQ(c->UnlockedWeaponsIndex, (std::vector<int>{2, 3}));
    EXPECT_EQ(s.enemyText->text(), "0/7");
    EXPECT_TRUE(s.player->activeSelf());
}
