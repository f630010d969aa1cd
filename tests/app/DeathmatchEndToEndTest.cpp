// A deathmatch played through the real binary, headless, as a tester drives it: the
// difficulty stored, consent, the deathmatch selected and its scene loaded; the Easy
// arena's teams fight, die, respawn under their names and credit kills, the player is
// brought down and comes back after 3 s, the match ends by time, the board pays the
// reward, and continue leads to the main menu on mode selection. The same seed gives
// the same match.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/ScriptedRun.h"
#include "tests/support/TestFiles.h"

using nlohmann::json;

namespace {

// The Easy arena's countdown, started 2 s after the scene came up at 2.1 s.
constexpr double kMatchEnd = 2.1 + 2.0 + 240.0;

struct PlayedMatch : test::ScriptedRun {
    std::vector<json> Events(const std::string& kind) const {
        std::vector<json> out;
        for (const json& e : trace)
            if (e.value("event", "") == kind) out.push_back(e);
        return out;
    }
};

struct DeathmatchEndToEndTest : ::testing::Test {
    test::TempDir dir{"fps_tdm_e2e"};

    PlayedMatch Play(const std::string& script, const std::string& name) {
        const std::string prefs = (dir.path / (name + ".sqlite")).string();
        const test::ProcessResult set = test::SetPref(prefs, "DifficultyLevel", "string", "Easy");
        EXPECT_EQ(set.exitCode, 0) << set.err;
        return {test::RunScript(dir.path, script,
                                test::ScriptOptions().Name(name).Prefs(prefs).Trace((dir.path / (name + ".jsonl")).string()))};
    }

    static std::string Script() {
        std::ostringstream s;
        s << "0.5 call StarterScriptConsent.AcceptBtnClicked\n"
          << "2.0 call MissionManager.SetSelectedMission Mission_2\n"
          << "2.1 load TDM\n"
          << "2.5 print InGameController.isTDM\n"
          << "40 call FPSPlayer.ApplyDamage 1000\n"
          << "40.1 print FPSPlayer.hitPoints\n"
          << "42.9 print FPSPlayer.hitPoints\n"
          << "43.2 print FPSPlayer.hitPoints\n"
          << kMatchEnd + 8 << " print TDM_Stats.totalReward\n"
          << kMatchEnd + 8 << " tap ContinueButton\n"
          << kMatchEnd + 9 << " print MissionManager.CurrentMenu\n";
        return s.str();
    }
};

// Each death and respawn event reduced to what must repeat exactly with the same seed.
std::vector<std::string> MatchEvents(const PlayedMatch& run) {
    std::vector<std::string> out;
    for (const json& e : run.trace) {
        const std::string kind = e.value("event", "");
        if (kind.rfind("tdm_", 0) == 0) out.push_back(e.dump());
    }
    return out;
}

} // namespace

TEST_F(DeathmatchEndToEndTest, AMatchIsFoughtDecidedPaidAndLeftForTheMenu) {
    const PlayedMatch run = Play(Script(), "first");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.Values("InGameController.isTDM"), std::vector<std::string>{"true"});

    // The arena of the stored difficulty, then the teams released in order.
    bool arena = false;
    for (const json& e : run.Events("instantiate")) arena = arena || e.value("template", "") == "Easy_TDM";
    EXPECT_TRUE(arena);
    const auto released = run.Events("tdm_release");
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[0]["team"], "Enemy");
    EXPECT_EQ(released[1]["team"], "Player");

    // Soldiers of both teams die under their names and come back under the same names.
    const auto deaths = run.Events("tdm_soldier_death");
    const auto respawns = run.Events("tdm_respawn");
    ASSERT_GE(deaths.size(), 5u);
    std::set<int> teams;
    std::multiset<std::string> died, back;
    size_t credited = 0;
    for (const json& d : deaths) {
        EXPECT_FALSE(d["name"].get<std::string>().empty());
        teams.insert(d["team"].get<int>());
        if (d.value("time", 0.0) < kMatchEnd) died.insert(d["name"].get<std::string>());
        credited += !d["killer"].get<std::string>().empty();
    }
    for (const json& r : respawns) back.insert(r["name"].get<std::string>());
    EXPECT_EQ(teams, (std::set<int>{0, 1}));
    EXPECT_EQ(died, back);
    EXPECT_GT(credited, 0u);  // kills by soldiers' bullets carry the shooter's name

    // The player is brought down and back after 3 s.
    EXPECT_EQ(run.Values("FPSPlayer.hitPoints"), (std::vector<std::string>{"0", "0", "100"}));
    const auto playerBack = run.Events("tdm_player_respawn");
    ASSERT_EQ(playerBack.size(), 1u);
    EXPECT_NEAR(playerBack[0].value("time", 0.0), 43.0, 0.05);

    // The match ends by time, once, with the result from the counts; the board pays.
    const auto ends = run.Events("tdm_end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]["by"], "time");
    const int player = ends[0]["playerTeamKillCount"], enemy = ends[0]["enemyTeamKillCount"];
    EXPECT_EQ(ends[0]["result"], player > enemy ? "player" : player < enemy ? "enemy" : "tie");
    EXPECT_EQ(run.Events("tdm_result").size(), 1u);
    const auto board = run.Events("tdm_board");
    ASSERT_EQ(board.size(), 1u);
    const int reward = board[0]["reward"];
    EXPECT_EQ(run.Values("TDM_Stats.totalReward"), std::vector<std::string>{std::to_string(reward)});
    EXPECT_EQ(std::stoi(run.prefs.at("TotalCoins")), reward);  // a fresh wallet holds the reward
    EXPECT_EQ(run.prefs.at("PName").rfind("Player0", 0), 0u);
    // The services' ad orchestrator is asked for one interstitial after the match.
    const auto ads = run.Events("ad_placement");
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0]["found"], true);

    // Continue goes back to the main menu, which opens on mode selection.
    bool menu = false;
    for (const json& e : run.Events("scene_load")) menu = menu || e.value("scene", "") == "MainMenuUI";
    EXPECT_TRUE(menu);
    EXPECT_EQ(run.Values("MissionManager.CurrentMenu"), std::vector<std::string>{"ModeSelection"});

    // The same seed gives the same match.
    const PlayedMatch again = Play(Script(), "second");
    ASSERT_EQ(again.result.exitCode, 0) << again.result.err;
    EXPECT_EQ(MatchEvents(again), MatchEvents(run));
}
