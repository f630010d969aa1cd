/*
 * Builds a small, fully wired deathmatch inside a real engine so that a test can drive it frame by
 * frame. The constructor registers the types, starts the engine with a trace file, then builds the
 * player and HUD before the arena, because the arena is where the manager wakes up. Objects whose
 * components need wiring are created inactive, given their fields, and only then activated. A test
 * then adds soldiers, advances time with Frame or Run, and checks object state, the manager's
 * static counters or the recorded trace events.
 */
#pragma once
// A deathmatch built in code on the shipped content: an in-game controller with its
// timer read-out, the HUD with the team counters and the result board, the player
// (tagged "Player", with mouse look) and a match manager with three spawn points,
// the two team holders and a pool of the shipped deathmatch soldiers. The trace goes
// to a file that the tests read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/components/BoxCollider.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/campaign/InGameController.h"
#include "game/deathmatch/SoldierNames.h"
#include "game/deathmatch/SoldierStats.h"
#include "game/deathmatch/TDM_Handler.h"
#include "game/deathmatch/TDM_Manager.h"
#include "game/deathmatch/TDM_NameHandler.h"
#include "game/hud/InGameUIController.h"
#include "kits/KitTypes.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/fps/SmoothMouseLook.h"
#include "kits/pool/PoolManager.h"
#include "kits/soldiers/SoldierHealth.h"
#include "tests/support/TestFiles.h"

namespace deathmatchtest {

// Run counts in steps of this length, so each duration a test asks for becomes a whole number of
// 1/60 s frames.
constexpr float kFrame = 1.0f / 60.0f;

// The raw pointers are borrowed: nothing here deletes them, and they must not be used after the
// engine is gone. Members are destroyed in reverse order, so the engine goes before the temporary
// directory that holds its trace file.
struct Match {
    test::TempDir dir;
    std::filesystem::path trace;
    std::unique_ptr<engine::Engine> engine;
    game::InGameController* controller = nullptr;
    game::InGameUIController* hud = nullptr;
    engine::Text* playerKills = nullptr;
    engine::Text* enemyKills = nullptr;
    engine::Text* timerText = nullptr;
    engine::GameObject* timeObject = nullptr;
    engine::GameObject* board = nullptr;
    kits::FPSPlayer* body = nullptr;
    kits::SmoothMouseLook* mouse = nullptr;
    game::TDM_Manager* manager = nullptr;
    engine::GameObject* arena = nullptr;
    engine::GameObject* companions = nullptr;
    engine::GameObject* enemies = nullptr;
    std::vector<engine::GameObject*> spawns;
    kits::PoolManager* pool = nullptr;
    game::SoldierNames* names = nullptr;
    game::TDM_NameHandler* registry = nullptr;

    // Must be built inside a running test, since the directory name comes from
    // current_test_info(), which is null elsewhere. Naming the directory after the test keeps the
    // traces of different tests apart.
    explicit Match(int killLimit = 15, float timer = 300.0f, bool withManager = true)
        : dir("fps_tdm_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        kits::RegisterKitTypes();
        game::RegisterGameTypes();
        trace = dir.path / "trace.jsonl";
        engine::EngineConfig cfg;
        cfg.contentDir = std::string(FPS_TEST_FIXTURES) + "/../../content";
        cfg.tracePath = trace.string();
        engine = std::make_unique<engine::Engine>(cfg);
        // Static, so it keeps whatever an earlier test left in it. It is set before any object
        // exists, and again once the controller is active, so the match is in deathmatch mode
        // whatever that activation did to the flag.
        game::InGameController::isTDM = true;
        BuildPlayerAndHud();
        BuildArena(killLimit, timer, withManager);
    }

    void BuildPlayerAndHud() {
        engine::GameObject* player = engine::GameObject::Create("Player");
        player->SetTag("Player");
        body = player->AddComponent<kits::FPSPlayer>();
        mouse = player->AddComponent<kits::SmoothMouseLook>();

        engine::GameObject* hudObject = engine::GameObject::Create("HUD");
        // Inactive while the texts and the board are wired, so the component does not start up
        // with empty fields.
        hudObject->SetActive(false);
        hud = hudObject->AddComponent<game::InGameUIController>();
        playerKills = Label("PlayerTeamKills");
        enemyKills = Label("EnemyTeamKills");
        hud->playerTeamKillText = playerKills;
        hud->enemyTeamKillText = enemyKills;
        board = engine::GameObject::Create("TDM_Result");
        hud->TDM_Result = board->AddComponent<engine::Image>();
        // Starts hidden, so a test that finds the board active knows the match showed it.
        board->SetActive(false);
        hudObject->SetActive(true);

        engine::GameObject* c = engine::GameObject::Create("InGameController");
        c->SetActive(false);
        controller = c->AddComponent<game::InGameController>();
        controller->Player = player;
        controller->ref_InGameUIController = hud;
        timeObject = engine::GameObject::Create("Timer");
        timerText = timeObject->AddComponent<engine::Text>();
        // Starts hidden for the same reason: the manager tests expect the first frame to turn it
        // on.
        timeObject->SetActive(false);
        controller->TimeObject = timeObject;
        controller->TimerText = timerText;
        c->SetActive(true);
        game::InGameController::isTDM = true;
    }

    // Static so that the result board tests can make rows with it too, but an engine must already
    // be running.
    static engine::Text* Label(const char* name) {
        return engine::GameObject::Create(name)->AddComponent<engine::Text>();
    }

    void BuildArena(int killLimit, float timer, bool withManager) {
        arena = engine::GameObject::Create("Arena");
        arena->SetActive(false);
        engine::GameObject* floor = engine::GameObject::Create("Floor");
        floor->transform().SetParent(&arena->transform(), false);
        // Centred at y = -0.5 and 1 unit thick, the box has its top face at y = 0, level with the
        // spawn points and the soldiers' start heights.
        floor->transform().SetPosition({0.0f, -0.5f, 0.0f});
        floor->AddComponent<engine::BoxCollider>()->SetSize({80.0f, 1.0f, 80.0f});
        for (int i = 0; i < 3; ++i) {
            engine::GameObject* s = engine::GameObject::Create("Spawn_" + std::to_string(i + 1));
            s->transform().SetParent(&arena->transform(), false);
            // Gives x = -10, 0 and 10 for i = 0, 1 and 2, all at z = -20.
            s->transform().SetPosition({-10.0f + 10.0f * static_cast<float>(i), 0.0f, -20.0f});
            spawns.push_back(s);
        }
        companions = engine::GameObject::Create("Companions");
        companions->transform().SetParent(&arena->transform(), false);
        enemies = engine::GameObject::Create("Enemies");
        enemies->transform().SetParent(&arena->transform(), false);
        registry = arena->AddComponent<game::TDM_NameHandler>();
        names = arena->AddComponent<game::SoldierNames>();
        pool = arena->AddComponent<kits::PoolManager>();
        // Without a manager, the manager pointer stays null and killLimit and timer have no
        // effect.
        if (withManager) {
            manager = arena->AddComponent<game::TDM_Manager>();
            manager->maxAllowedKills = killLimit;
            manager->timerVal = timer;
            manager->CompanionWave = companions;
            manager->EnemyWave = enemies;
            for (engine::GameObject* s : spawns) manager->playerPos.emplace_back(s);
        }
        // Comes after the limit, the timer, the two holders and the spawn points are set, so the
        // manager starts with all of them in place.
        arena->SetActive(true);
        engine::TemplateRef enemy{engine::Resources::Load("Deathmatch/Enemy_Easy")};
        engine::TemplateRef companion{engine::Resources::Load("Deathmatch/Companion")};
        // Soldiers come back through these entry names, so a handler whose poolName is neither
        // "Enemy" nor "Companion" finds nothing to spawn.
        pool->AddEntry("Enemy", enemy, 0);
        pool->AddEntry("Companion", companion, 0);
    }

    // A soldier from the shipped template under a team holder, with its own record.
    game::TDM_Handler* AddSoldier(const char* templ, engine::GameObject* team, const glm::vec3& at,
                                  engine::GameObject* respawnPoint) {
        engine::GameObject* s = engine::Instantiate(engine::Resources::Load(templ), at, glm::quat(1, 0, 0, 0));
        s->transform().SetParent(&team->transform(), true);
        game::TDM_Handler* h = s->GetComponent<game::TDM_Handler>();
        engine::GameObject* record = engine::GameObject::Create("Record_" + std::to_string(records.size()));
        // The record lives on an object of its own, not on the soldier, so it can pass from a dead
        // body to the one that replaces it.
        h->_stats = record->AddComponent<game::SoldierStats>();
        records.push_back(h->_stats.get());
        // The controller looks through this list when it credits a kill by name; a record left out
        // of it would never gain one.
        controller->allSoldierStats.emplace_back(h->_stats.get());
        h->_name = names;
        h->RespawnPos.emplace_back(respawnPoint);
        return h;
    }
    // In the order of the AddSoldier calls: records[0] belongs to the first soldier and sits on
    // the object "Record_0".
    std::vector<game::SoldierStats*> records;

    void Frame(float seconds = kFrame) { engine->Frame(seconds); }
    void Run(float seconds) {
        // The small tolerance absorbs the rounding error that builds up in t. Run(0.1f) makes
        // exactly 6 frames; without it, a sum landing just under the target could add one more.
        for (float t = 0.0f; t < seconds - 1e-4f; t += kFrame) Frame();
    }
    std::vector<nlohmann::json> Events(const std::string& kind) const { return test::TraceEvents(trace, kind); }
};

} // namespace deathmatchtest
