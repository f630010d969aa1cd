// The autoplay driver in process on the shipped game: it goes from the first scene
// through the menus into a level and back, and its checks catch what they are there
// for: a store that holds more than the awards, an object kept across scene loads
// that was not there after the level before, and a level that runs out of time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
#include "game/autopilot/AutoplayDriver.h"
#include "game/shell/PrefKeys.h"
#include "kits/KitTypes.h"
#include "tests/support/TestFiles.h"

using game::AutoplayDriver;
using nlohmann::json;

namespace {

engine::EngineConfig ShippedGame() {
    engine::EngineConfig c;
    c.contentDir = std::string(FPS_TEST_FIXTURES) + "/../../content";
    c.seed = 1;
    return c;
}

struct AutoplayDriverTest : ::testing::Test {
    AutoplayDriverTest() {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        kits::RegisterKitTypes();
        game::RegisterGameTypes();
    }

    // Starts the game's first scene with a driver for `levels`, then steps frames of
    // 1/60 s until it is done (at most `limit` frames), calling `each` after every frame.
    AutoplayDriver& Play(const std::string& levels, double timeout, const std::function<void(AutoplayDriver&)>& each = {},
                         int64_t limit = 60 * 60 * 60) {
        engine.services().scenes.LoadNow(engine.services().content.FirstScene());
        game::AutoplaySettings settings;
        for (size_t from = 0; from <= levels.size();) {
            const size_t comma = std::min(levels.find(',', from), levels.size());
            settings.levels.push_back(levels.substr(from, comma - from));
            from = comma + 1;
        }
        settings.reportPath = report.string();
        settings.levelTimeout = timeout;
        settings.seed = 1;
        driver = AutoplayDriver::Create(settings);
        for (int64_t frame = 0; frame < limit && driver && !driver->finished(); ++frame) {
            engine.Frame(1.0 / 60);
            if (each && driver) each(*driver);
        }
        EXPECT_TRUE(driver && driver->finished()) << "still in " << (driver ? driver->phaseName : "(gone)");
        return *driver;
    }

    std::vector<json> Lines() const { return test::ReadJsonLines(report); }

    static bool Mentions(const AutoplayDriver& d, const std::string& text) {
        for (const std::string& f : d.faults)
            if (f.find(text) != std::string::npos) return true;
        return false;
    }

    test::TempDir dir{"fps_autoplay_driver"};
    std::filesystem::path report = dir.path / "report.jsonl";
    engine::Engine engine{ShippedGame()};
    engine::Handle<AutoplayDriver> driver;
};

} // namespace

TEST_F(AutoplayDriverTest, CashFromOutsideTheAwardsFailsTheStoreCheck) {
    bool added = false;
    AutoplayDriver& d = Play("Level_1", 600, [&](AutoplayDriver& d) {
        if (added || d.phase() != AutoplayDriver::Phase::Playing) return;
        added = true;  // seven coins that no result paid
        engine::PlayerPrefs::SetInt(game::PrefKeys::TotalCoins, engine::PlayerPrefs::GetInt(game::PrefKeys::TotalCoins) + 7);
    });
    ASSERT_TRUE(added);
    EXPECT_FALSE(d.storeOk);
    EXPECT_EQ(d.exitCode(), AutoplayDriver::kExitCheckFailed);
    EXPECT_TRUE(Mentions(d, "the store holds cash")) << ::testing::PrintToString(d.faults);

    const std::vector<json> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    const json& start = lines[0];
    const json& level = lines[1];
    const json& end = lines[2];
    EXPECT_EQ(end["cash"], start["cash"].get<int>() + level["cash"].get<int>() + 7);
    EXPECT_EQ(end["storeOk"], false);
    ASSERT_EQ(end["faults"].size(), 1u);
    EXPECT_NE(end["faults"][0].get<std::string>().find("cash"), std::string::npos);
}

TEST_F(AutoplayDriverTest, AnObjectKeptAcrossSceneLoadsAfterEachLevelIsALeak) {
    int left = 0;
    AutoplayDriver& d = Play("Level_1,Level_1,Level_1", 600, [&](AutoplayDriver& d) {
        // After the first and the second level's lines, one object more survives every
        // scene load: a leak that comes back with each play.
        if (left >= d.levelsPlayed || d.levelsPlayed > 2) return;
        ++left;
        engine::DontDestroyOnLoad(engine::GameObject::Create("Leftover"));
    });
    ASSERT_EQ(left, 2);
    EXPECT_EQ(d.levelsPlayed, 3);
    // The first copy could be a process-wide object made on first use (as the tween
    // runner is); the second copy, found after the third level, is the leak.
    EXPECT_EQ(d.leakedObjects, 1);
    EXPECT_EQ(d.exitCode(), AutoplayDriver::kExitCheckFailed);
    EXPECT_TRUE(Mentions(d, "after Level_1")) << ::testing::PrintToString(d.faults);
    EXPECT_TRUE(Mentions(d, "new kept roots: Leftover")) << ::testing::PrintToString(d.faults);
    EXPECT_TRUE(d.storeOk);

    const std::vector<json> lines = Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2]["objects"], lines[1]["objects"].get<int>() + 1);
    EXPECT_EQ(lines[3]["objects"], lines[2]["objects"].get<int>() + 1);
    EXPECT_EQ(lines[4]["leakedObjects"], 1);
}

TEST_F(AutoplayDriverTest, ALevelOutOfTimeIsATimeoutLeftThroughThePauseMenu) {
    AutoplayDriver& d = Play("Level_1", 3.0);
    EXPECT_EQ(d.timeouts, 1);
    EXPECT_EQ(d.exitCode(), AutoplayDriver::kExitOk) << ::testing::PrintToString(d.faults);
    EXPECT_TRUE(d.storeOk);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenuUI");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);

    const std::vector<json> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    const json& level = lines[1];
    EXPECT_EQ(level["outcome"], "timeout");
    EXPECT_GE(level["time"].get<double>(), 3.0);
    EXPECT_LT(level["time"].get<double>(), 3.1);
    EXPECT_EQ(level["cash"], 0);
    EXPECT_EQ(level["xp"], 0);
    EXPECT_EQ(lines[2]["cash"], lines[0]["cash"]);  // nothing was paid
}
