// The child mode of autoplay through the real binary: the levels played from a fresh
// store, one report line per level with the awards the game's result logic paid, and
// a store (read back with `fps prefs list`) that holds exactly the start plus those
// awards; bad level names and flags stop before anything runs.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/ScriptedRun.h"
#include "tests/support/TestFiles.h"

using nlohmann::json;

namespace {

// The first campaign level and the deathmatch board as the game ships them.
constexpr int kLevel1Reward = 500;
constexpr int kLevel1Xp = 100;
constexpr double kFailedShare = 0.2;
constexpr int kBoardRewardMin = 250;
constexpr int kBoardRewardMax = 399;

struct AutoplayChildTest : ::testing::Test {
    test::TempDir dir{"fps_autoplay_child"};
    std::string prefs = (dir.path / "prefs.sqlite").string();
    std::string report = (dir.path / "report.jsonl").string();

    test::ProcessResult Child(std::vector<std::string> args) {
        std::vector<std::string> all = {"--headless", "--autopilot", "--prefs", prefs, "--report", report};
        all.insert(all.end(), args.begin(), args.end());
        return test::RunProcess(FPS_BINARY, all);
    }
    static int Int(const std::map<std::string, std::string>& store, const std::string& key) {
        auto it = store.find(key);
        return it == store.end() ? 0 : std::stoi(it->second);
    }
};

} // namespace

TEST_F(AutoplayChildTest, TheReportsAwardsAddUpToWhatTheStoreHolds) {
    const test::ProcessResult run = Child({"--level", "Level_1,Easy_TDM", "--seed", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<json> lines = test::ReadJsonLines(report);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    const json& start = lines[0];
    EXPECT_EQ(start["event"], "start");
    EXPECT_EQ(start["seed"], 3);

    int cash = start["cash"], xp = start["xp"], unlocked = start["unlocked"];
    for (size_t i = 1; i <= 2; ++i) {
        const json& level = lines[i];
        SCOPED_TRACE(level.dump());
        ASSERT_EQ(level["event"], "level");
        const std::string outcome = level["outcome"];
        ASSERT_TRUE(outcome == "win" || outcome == "loss" || outcome == "timeout");
        EXPECT_GT(level["frames"].get<int>(), 0);
        EXPECT_TRUE(level["autopilot"].get<bool>());
        cash += level["cash"].get<int>();
        xp += level["xp"].get<int>();
        unlocked += level["unlocked"].get<int>();
    }
    // The campaign level pays its catalogue reward, a fifth of it when lost; a win of the
    // newest level unlocks the next one.
    const json& campaign = lines[1];
    EXPECT_EQ(campaign["level"], "Level_1");
    const bool won = campaign["outcome"] == "win";
    if (campaign["outcome"] != "timeout") {
        EXPECT_EQ(campaign["cash"], won ? kLevel1Reward : static_cast<int>(kLevel1Reward * kFailedShare));
        EXPECT_EQ(campaign["xp"], won ? kLevel1Xp : static_cast<int>(kLevel1Xp * kFailedShare));
    }
    EXPECT_EQ(campaign["unlocked"], won ? 1 : 0);
    // The match pays the board's reward and no experience.
    const json& match = lines[2];
    EXPECT_EQ(match["level"], "Easy_TDM");
    ASSERT_TRUE(match.contains("result"));
    if (match["outcome"] != "timeout") {
        EXPECT_GE(match["cash"].get<int>(), kBoardRewardMin);
        EXPECT_LE(match["cash"].get<int>(), kBoardRewardMax + 20 * 15);
    }
    EXPECT_EQ(match["xp"], 0);

    const json& end = lines[3];
    EXPECT_EQ(end["event"], "end");
    EXPECT_EQ(end["storeOk"], true);
    EXPECT_EQ(end["faults"].size(), 0u) << end.dump();
    EXPECT_EQ(end["cash"], cash);

    // Read back by another program: the store holds exactly the start plus the awards.
    const auto store = test::ListPrefs(prefs);
    EXPECT_EQ(Int(store, "TotalCoins"), cash);
    EXPECT_EQ(Int(store, "TotalXP"), xp);
    EXPECT_EQ(Int(store, "Mission_1") + Int(store, "Bonus Mission") + Int(store, "Mission_2"), unlocked);
}

TEST_F(AutoplayChildTest, BadLevelsAndFlagsStopWithAClearMessage) {
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--level", "Level_13"}, "--level: unknown level \"Level_13\"; the levels are Level_1..Level_12, Bonus_1..Bonus_3, "
                                  "Easy_TDM, Medium_TDM, Hard_TDM"},
        {{"--level", "level_1"}, "unknown level \"level_1\""},
        {{"--level", "Level_1,,Level_2"}, "unknown level \"\""},
        {{}, "--autopilot needs --level NAME[,NAME...]"},
        {{"--level", "Level_1", "--skill", "1.5"}, "--skill takes a number from 0 to 1, got \"1.5\""},
        {{"--level", "Level_1", "--level-timeout", "0"}, "--level-timeout takes a number of game seconds above 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const test::ProcessResult run = Child(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(test::ReadJsonLines(report).empty());  // nothing was played
    }
    const test::ProcessResult windowed = test::RunProcess(FPS_BINARY, {"--autopilot", "--level", "Level_1"});
    EXPECT_EQ(windowed.exitCode, 2);
    EXPECT_NE(windowed.err.find("--autopilot runs headless"), std::string::npos) << windowed.err;
    const test::ProcessResult folder = Child({"--level", "Level_1", "--report", dir.path.string()});
    EXPECT_EQ(folder.exitCode, 2);
    EXPECT_NE(folder.err.find("cannot write the report " + dir.path.string()), std::string::npos) << folder.err;
}
