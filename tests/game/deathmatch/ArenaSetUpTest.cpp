// The in-game controller's deathmatch set-up on the shipped arenas: the arena of the
// stored difficulty, the hidden pause button, the kill objective, the player at a
// spawn point, the arena's records and board; a difficulty without an arena leaves a
// message and the pause button's way home.
#include <nlohmann/json.hpp>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "game/campaign/MissionManager.h"
#include "game/deathmatch/TDM_Stats.h"
#include "tests/game/deathmatch/DeathmatchTestSupport.h"

namespace {

// Builds an engine, a small catalogue, a player, a HUD and the controller by hand, then wakes the
// controller last. The arena set-up has therefore run by the time the constructor returns, and the
// tests read its results without stepping a frame.
struct DeathmatchScene {
    test::TempDir dir{"fps_tdm_setup"};
    // Declared after dir, so the engine is destroyed before the directory that holds its trace.
    // The raw pointers below belong to its scene and are valid only as long as it lives.
    std::unique_ptr<engine::Engine> engine;
    game::InGameController* controller = nullptr;
    game::InGameUIController* hud = nullptr;
    engine::GameObject* player = nullptr;
    engine::GameObject* pauseBtn = nullptr;
    engine::Text* objective = nullptr;

    explicit DeathmatchScene(const std::string& difficulty) {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        kits::RegisterKitTypes();
        game::RegisterGameTypes();
        engine::EngineConfig cfg;
        cfg.contentDir = std::string(FPS_TEST_FIXTURES) + "/../../content";
        cfg.tracePath = (dir.path / "trace.jsonl").string();
        engine = std::make_unique<engine::Engine>(cfg);
        // Stored before the controller wakes, because the arena is chosen from this value during
        // its set-up.
        engine::PlayerPrefs::SetString("DifficultyLevel", difficulty);
        game::MissionManager* catalogue = engine::GameObject::Create("Catalogue")->AddComponent<game::MissionManager>();
        game::MissionManager::Mission tdm;
        tdm.MissionName = "Mission_2";
        catalogue->TotalMissions.push_back(tdm);
        // The mission is added to the catalogue first and selected by name afterwards, also ahead
        // of the controller's waking.
        catalogue->SetSelectedMission("Mission_2");

        player = engine::GameObject::Create("Player");
        player->SetTag("Player");
        player->AddComponent<kits::FPSPlayer>();
        engine::GameObject* hudObject = engine::GameObject::Create("HUD");
        hud = hudObject->AddComponent<game::InGameUIController>();
        engine::GameObject* board = engine::GameObject::Create("TDM_Result");
        hud->TDM_Result = board->AddComponent<engine::Image>();
        // Starts hidden, so the statistics board built under it is not active in the hierarchy
        // either.
        board->SetActive(false);

        engine::GameObject* c = engine::GameObject::Create("InGameController");
        // Kept inactive while the references are filled in; an active object would wake the
        // controller with its fields still empty.
        c->SetActive(false);
        controller = c->AddComponent<game::InGameController>();
        controller->Player = player;
        controller->ref_InGameUIController = hud;
        pauseBtn = engine::GameObject::Create("PauseButton");
        controller->pauseBtn = pauseBtn;
        engine::GameObject* counter = engine::GameObject::Create("KillCounter");
        controller->killCounter = counter->AddComponent<engine::Image>();
        objective = deathmatchtest::Match::Label("TotalKillAllowed");
        controller->tDM_TotalKillAllowed = objective;
        // Wakes the controller with everything wired, which runs the deathmatch set-up.
        c->SetActive(true);
    }
    std::vector<nlohmann::json> Events(const std::string& kind) const {
        // Reads the trace file anew on each call, so it sees the events written up to then.
        return test::TraceEvents(dir.path / "trace.jsonl", kind);
    }
};

} // namespace

TEST(ArenaSetUp, TheStoredDifficultysArenaIsBuiltAndTheMatchSetUp) {
    const struct {
        const char* difficulty;
        int killLimit;
        size_t records;  // the player, the companions and the enemies
    } cases[] = {{"Easy", 15, 10}, {"Medium", 20, 14}, {"Hard", 25, 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        // Each pass gets its own engine and temporary directory, both gone before the next
        // difficulty starts.
        DeathmatchScene s(c.difficulty);
        ASSERT_NE(s.controller->_tdmManager.get(), nullptr);
        // The arena's name is the stored difficulty plus a suffix, so "Easy" has to give
        // "Easy_TDM".
        EXPECT_EQ(s.controller->_tdmManager->gameObject().name(), std::string(c.difficulty) + "_TDM");
        EXPECT_TRUE(game::InGameController::isTDM.get());
        EXPECT_FALSE(s.pauseBtn->activeSelf());
        EXPECT_EQ(s.objective->text(), "Objective: " + std::to_string(c.killLimit));
        // Any of the arena's spawn points will do, but the position must match one exactly.
        bool atSpawn = false;
        for (const auto& p : s.controller->_tdmManager->playerPos)
            atSpawn = atSpawn || p->transform().position() == s.player->transform().position();
        EXPECT_TRUE(atSpawn);
        EXPECT_EQ(s.controller->allSoldierStats.size(), c.records);
        // The records exist from the start, one per fighter, with no kills and no name yet.
        for (const auto& r : s.controller->allSoldierStats) {
            EXPECT_EQ(r->kills, 0);
            EXPECT_EQ(r->Name, "");
        }
        // The true makes the search cover inactive objects; the board sits under the hidden result
        // panel and would be missed otherwise.
        game::TDM_Stats* board = s.hud->TDM_Result->gameObject().GetComponentInChildren<game::TDM_Stats>(true);
        ASSERT_NE(board, nullptr);
        EXPECT_FALSE(board->gameObject().activeInHierarchy());  // until the HUD shows the result
        EXPECT_TRUE(s.Events("level_error").empty());
    }
}

TEST(ArenaSetUp, ADifficultyWithoutAnArenaLeavesAMessageAndTheWayHome) {
    for (const char* difficulty : {"Impossible", ""}) {
        SCOPED_TRACE(difficulty);
        DeathmatchScene s(difficulty);
        EXPECT_EQ(s.controller->_tdmManager.get(), nullptr);
        // A successful set-up hides this button; here it has to stay, as the player's way out.
        EXPECT_TRUE(s.pauseBtn->activeSelf());
        // The objective label carries the message with the difficulty in quotes, such as No arena
        // for the difficulty "Impossible".
        EXPECT_EQ(s.objective->text(), "No arena for the difficulty \"" + std::string(difficulty) + "\"");
        // The failure is traced once, not repeated.
        EXPECT_EQ(s.Events("level_error").size(), 1u);
        s.engine->Frame(1.0f / 60.0f);  // and the scene runs on
    }
}
