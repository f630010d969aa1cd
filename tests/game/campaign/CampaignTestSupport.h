/*
 * Gives campaign tests one object to build, drive and question. The constructor registers the
 * types, starts an engine on a temporary directory of its own and then makes the services, the
 * player and the HUD. Start picks a level and wires those parts into a new controller, Frame steps
 * the game, and the remaining helpers read state back as plain values. The raw pointers belong to
 * the engine's objects and are not valid after the scene is destroyed.
 */
#pragma once
// A play scene built in code on the campaign fixture content: the catalogue and the
// weapons inventory, a player with a kit weapon list, the read-outs and the rocket
// button, and an in-game controller that wakes up (and builds its level) when Start()
// is called. Trace events are read back from a file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/ads/UltimatePluginManager.h"
#include "game/campaign/ButtonPulse.h"
#include "game/campaign/InGameController.h"
#include "game/campaign/MissionManager.h"
#include "game/campaign/_LevelManager.h"
#include "game/economy/WeaponsStoreController.h"
#include "kits/KitTypes.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/fps/PlayerWeapons.h"
#include "kits/fps/WeaponBehavior.h"
#include "tests/support/TestFiles.h"

namespace campaigntest {

// The kit's weapon list: the last three are not cycled by AddAllWeapons.
inline const std::vector<std::string>& KitWeapons() {
    // BuildPlayer creates the weapons in this order, so a position here is also the index in
    // PlayerWeapons::weapons: "AK47" is 2. The store's catalogue in BuildServices has its own
    // order, where "AK47" is 4, so the two indices must not be mixed.
    static const std::vector<std::string> names{"!Unarmed", "Pistol", "AK47", "M4",
                                                "RPG",      "Knife",  "Flare", "Binocular"};
    return names;
}

using test::TraceEvents;

// Owns the engine and the temporary directory; the object pointers are plain views into the
// engine. The controller pointers stay null until Start, the others are set by the constructor.
struct PlayScene {
    std::filesystem::path dir;
    std::filesystem::path trace;
    std::unique_ptr<engine::Engine> engine;
    game::MissionManager* catalogue = nullptr;
    game::WeaponsStoreController* store = nullptr;
    engine::GameObject* player = nullptr;
    kits::FPSPlayer* body = nullptr;
    kits::PlayerWeapons* weapons = nullptr;
    engine::Text* enemyText = nullptr;
    engine::GameObject* rpgButton = nullptr;
    engine::GameObject* pauseBtn = nullptr;
    engine::GameObject* controllerObject = nullptr;
    game::InGameController* controller = nullptr;

    PlayScene() {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        kits::RegisterKitTypes();
        game::RegisterGameTypes();
        // GoogleTest returns null here when no test is running, so a PlayScene has to be built
        // inside a test and not as a global.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test name and process id keep tests that run in parallel processes apart. Two
        // scenes alive at once in one test would share the directory, so a test that needs several
        // has to destroy one before it builds the next.
        dir = std::filesystem::temp_directory_path() /
              ("fps_campaign_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
               std::to_string(getpid()));
        // Clears what a run that never reached the destructor may have left under the same name,
        // so the trace holds the events of this scene alone.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        trace = dir / "trace.jsonl";
        engine::EngineConfig cfg;
        // The path is joined by the compiler from adjacent literals, so FPS_TEST_FIXTURES has to
        // be a string literal.
        cfg.contentDir = FPS_TEST_FIXTURES "/campaign";
        cfg.tracePath = trace.string();
        // The Build functions create objects through static calls that take no engine, so the
        // engine has to exist before them.
        engine = std::make_unique<engine::Engine>(cfg);
        BuildServices();
        BuildPlayer();
        BuildHud();
    }
    ~PlayScene() {
        // The engine goes first, so it is no longer using the trace file when the directory is
        // removed. Left to the member destructors, it would be destroyed only after the removal.
        engine.reset();
        std::filesystem::remove_all(dir);
    }

    void BuildServices() {
        engine::GameObject* services = engine::GameObject::Create("Services");
        // Kept inactive while the components are added and their lists filled; SetActive(true) at
        // the end wakes them with the full catalogue in place.
        services->SetActive(false);
        catalogue = services->AddComponent<game::MissionManager>();
        game::MissionManager::Mission campaign;
        campaign.MissionName = "Mission_1";
        // Each pass adds one entry to every list, so a level index reads the same level in all of
        // them. Rewards differ so that a test can tell levels apart: level 0 pays 100, level 4
        // pays 500, while the XP is 10 throughout.
        for (int i = 0; i < 5; ++i) {
            campaign.SceneName.push_back("Level");
            campaign.reward.push_back(100 * (i + 1));
            campaign.Xp.push_back(10);
            campaign.MSG.push_back("Kill them all " + std::to_string(i));
            campaign.ObjectiveTimeOrKill.push_back(0);
        }
        catalogue->TotalMissions.push_back(campaign);
        store = services->AddComponent<game::WeaponsStoreController>();
        // The analytics of a level go through the ad orchestrator.
        services->AddComponent<game::UltimatePluginManager>();
        // The starter weapon is the fifth catalogue entry.
        for (const char* name : {"Pistol", "M4", "RPG", "Knife", "AK47"}) {
            game::WeaponsStoreController::Weapons w;
            w.WeaponName = name;
            store->AllWeapons.push_back(w);
        }
        services->SetActive(true);
    }

    void BuildPlayer() {
        player = engine::GameObject::Create("Player");
        player->SetTag("Player");
        body = player->AddComponent<kits::FPSPlayer>();
        engine::GameObject* holder = engine::GameObject::Create("Weapons");
        holder->transform().SetParent(&player->transform(), false);
        // The holder sleeps until the loop has filled the weapon list, so PlayerWeapons does not
        // wake with an empty one.
        holder->SetActive(false);
        weapons = holder->AddComponent<kits::PlayerWeapons>();
        for (const std::string& name : KitWeapons()) {
            engine::GameObject* w = engine::GameObject::Create(name);
            w->transform().SetParent(&holder->transform(), false);
            w->AddComponent<kits::WeaponBehavior>();
            weapons->weapons.emplace_back(w);
        }
        holder->SetActive(true);
    }

    void BuildHud() {
        engine::GameObject* text = engine::GameObject::Create("EnemyLeft");
        enemyText = text->AddComponent<engine::Text>();
        rpgButton = engine::GameObject::Create("RPGButton");
        rpgButton->AddComponent<game::ButtonPulse>();
        pauseBtn = engine::GameObject::Create("PauseButton");
    }

    // Selects the mission and level as the menu would, then wakes the controller.
    game::InGameController* Start(const std::string& mission = "Mission_1", int level = 0) {
        // The selection has to be made before the controller is activated, because it builds its
        // level from it on waking. The references below are set on the inactive object for the
        // same reason. Each call creates a further controller and leaves an earlier one in the
        // scene, so call it once per scene.
        catalogue->SetSelectedMission(mission);
        catalogue->SelectedLevel = level;
        controllerObject = engine::GameObject::Create("InGameController");
        controllerObject->SetActive(false);
        controller = controllerObject->AddComponent<game::InGameController>();
        controller->Player = player;
        controller->EnemyLeftText = enemyText;
        controller->RPGButton = rpgButton;
        controller->pauseBtn = pauseBtn;
        controllerObject->SetActive(true);
        return controller;
    }

    // Null before Start, so a test has to start the scene before it follows this pointer.
    game::_LevelManager* Level() const { return controller ? controller->_levelManager.get() : nullptr; }
    void Frame(float seconds = 1.0f / 60.0f) { engine->Frame(seconds); }
    // Gives an empty name when no weapon is current, so a test can compare the result without a
    // null check.
    std::string ActiveWeapon() const {
        kits::WeaponBehavior* w = weapons->CurrentWeapon();
        return w ? w->gameObject().name() : std::string();
    }
    // Field values as the runner's `print` shows them.
    template <class T>
    static std::string Print(const T& component, const char* field) {
        // The field is looked up by name at run time. A misspelt name does not fail to compile; it
        // comes back as "<no field>" and shows up in the failed comparison.
        const engine::FieldInfo* f = engine::TypeInfo::Of<T>().FindField(field);
        return f ? f->print(static_cast<const engine::Component*>(&component)) : std::string("<no field>");
    }
};

} // namespace campaigntest
