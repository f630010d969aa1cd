#pragma once
// A small play scene for the HUD tests, built from the hud fixture: the services
// (catalogue, wallet, inventory), a HUD canvas, a player body with its controls and
// the in-game controller, created in the order a play scene comes up. A trace file
// records scene loads and preference writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/campaign/InGameController.h"
#include "game/campaign/MissionManager.h"
#include "game/economy/StoreManager.h"
#include "game/economy/WeaponsStoreController.h"
#include "game/hud/InGameUIController.h"
#include "game/player/InputControl.h"
#include "kits/KitTypes.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/fps/SmoothMouseLook.h"
#include "tests/support/TestFiles.h"

namespace hudtest {

inline std::filesystem::path TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("fps_hud_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                                 std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

struct HudScene {
    std::filesystem::path dir = TempDir();
    std::filesystem::path trace = dir / "trace.jsonl";
    std::unique_ptr<engine::Engine> engine;
    game::InGameUIController* hud = nullptr;
    game::InGameController* controller = nullptr;
    kits::FPSPlayer* player = nullptr;
    engine::GameObject* kitCanvas = nullptr;

    // onDisk: the preference store is a file in the test's folder (prefs.sqlite).
    explicit HudScene(bool onDisk = false) {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        kits::RegisterKitTypes();
        game::RegisterGameTypes();
        engine::EngineConfig cfg;
        cfg.contentDir = FPS_TEST_FIXTURES "/hud";
        cfg.tracePath = trace.string();
        if (onDisk) cfg.prefsPath = (dir / "prefs.sqlite").string();
        engine = std::make_unique<engine::Engine>(cfg);
        engine::Instantiate(engine::Resources::Load("Services"));
    }
    ~HudScene() {
        engine.reset();
        std::filesystem::remove_all(dir);
    }

    game::MissionManager& catalogue() const { return *game::MissionManager::Instance(); }
    game::StoreManager& wallet() const { return *game::StoreManager::Instance(); }
    game::WeaponsStoreController& inventory() const { return *game::WeaponsStoreController::Instance(); }

    // The play scene for a level of "Mission_1": the HUD first, then the player, then
    // the controller, which builds the level and opens the objective on the HUD.
    void Build(int level = 0) {
        catalogue().SelectedLevel = level;
        hud = engine::Instantiate(engine::Resources::Load("Hud"))->GetComponent<game::InGameUIController>();
        engine::GameObject* body = engine::GameObject::Create("Player");
        player = body->AddComponent<kits::FPSPlayer>();
        body->AddComponent<kits::SmoothMouseLook>();
        body->AddComponent<game::InputControl>();
        kitCanvas = engine::GameObject::Create("KitCanvas");
        engine::GameObject* go = engine::GameObject::Create("InGameController");
        go->SetActive(false);
        controller = go->AddComponent<game::InGameController>();
        controller->Player = body;
        controller->KitCanvas = kitCanvas;
        go->SetActive(true);
    }

    // Removes the scene objects of the last Build and builds again.
    void Rebuild(int level = 0) {
        for (engine::GameObject* go : {&hud->gameObject(), &controller->gameObject(), &player->gameObject(), kitCanvas})
            engine::Destroy(go);
        engine->Frame(1.0 / 60);
        engine::Time::SetTimeScale(1.0f);
        Build(level);
    }

    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine->Frame(dt);
    }
    // Frames of 1/60 s until at least `seconds` of real time have passed.
    void Advance(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }

    // A child of the HUD canvas by path below it ("Objective/Play").
    engine::GameObject* Ui(const std::string& path) const {
        engine::Transform* t = hud->gameObject().transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    bool Shown(const std::string& path) const {
        engine::GameObject* go = Ui(path);
        return go && go->activeSelf();
    }
    std::string Label(const std::string& path) const {
        engine::GameObject* go = Ui(path);
        auto* text = go ? go->GetComponent<engine::Text>() : nullptr;
        return text ? text->text() : "<none>";
    }

    std::vector<nlohmann::json> Events(const std::string& kind) const { return test::TraceEvents(trace, kind); }
};

} // namespace hudtest
