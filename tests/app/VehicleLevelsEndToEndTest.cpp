// The vehicle levels played through the real binary, headless, as a tester drives
// them with a script: the valley road (level 5) and the airfield (level 10) won by
// destroying the vehicles or the helicopter and every soldier, and lost when the
// player stands under their fire; the kill read-out counts the vehicles.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/ScriptedRun.h"
#include "tests/support/TestFiles.h"

using nlohmann::json;

namespace {

// Soldiers' bodies stay 3 s; a damage call by name reaches the first soldier, so kills
// wait for the body before.
constexpr double kKillGap = 3.3;
constexpr double kTap = 9.0;  // both objectives have typed out by then

using PlayedRun = test::ScriptedRun;

struct VehicleLevelsEndToEndTest : ::testing::Test {
    test::TempDir dir{"fps_vehicle_e2e"};

    // Plays `script` with `mission` unlocked up to `levelNo` (from 0).
    PlayedRun Play(int levelNo, const std::string& script, const std::string& mission = "Mission_1") {
        const std::string prefs = (dir.path / "prefs.sqlite").string();
        const test::ProcessResult set = test::SetPref(prefs, mission, "int", std::to_string(levelNo));
        EXPECT_EQ(set.exitCode, 0) << set.err;
        return test::RunScript(dir.path, script);
    }

    static std::string Opening(const std::string& scene, const std::string& mission = "Mission_1") {
        std::ostringstream s;
        s << "0.5 call StarterScriptConsent.AcceptBtnClicked\n"
          << "2.0 call MissionManager.SetSelectedMission \"" << mission << "\"\n"
          << "2.1 load " << scene << "\n"
          << kTap << " call InGameUIController.TAPTOPlay\n";
        return s.str();
    }

    // The winning script: each entry of `order` is a vehicle ("V" with its type) or a
    // soldier ("S"); vehicles go 0.3 s after the kill before, soldiers once the last
    // body is gone. The armour is renewed every 5 s, so the player lives to the end.
    static std::string Winning(const std::string& scene, const std::vector<std::string>& order, double& end,
                               const std::string& mission = "Mission_1") {
        std::ostringstream s;
        s << Opening(scene, mission);
        double t = kTap + 0.5, lastSoldier = -100;
        for (const std::string& who : order) {
            if (who == "S") {
                t = std::max(t, lastSoldier + kKillGap);
                s << t << " call SoldierHealth.ApplyDamage 1000\n";
                lastSoldier = t;
            } else {
                s << t << " call " << who << ".ApplyDamage 1000\n";
            }
            s << t + 0.05 << " print _LevelManager.totalEnemeisKilled\n";
            t += 0.3;
        }
        end = std::max(t, lastSoldier) + 0.5;
        for (double a = kTap; a < end; a += 5.0) s << a << " call InGameController.ActivateArmor\n";
        s << end << " print InGameController.isMissionComplete\n" << end + 0.5 << " quit\n";
        return s.str();
    }

    static int CountEvents(const PlayedRun& run, const std::string& event) {
        int n = 0;
        for (const json& e : run.trace) n += e.value("event", "") == event;
        return n;
    }
    static const json* First(const PlayedRun& run, const std::string& event) {
        for (const json& e : run.trace)
            if (e.value("event", "") == event) return &e;
        return nullptr;
    }
    static std::vector<std::string> Values(const PlayedRun& run, const std::string& field) { return run.Values(field); }
};

TEST_F(VehicleLevelsEndToEndTest, TheValleyRoadIsWonByDestroyingTheTrucksAndTheirEscorts) {
    const std::string V = "Enemy_VahicleController";
    // Wave 1: a truck and 4 escorts; wave 2: two trucks and 4; wave 3: a truck and 4.
    const std::vector<std::string> order = {V, "S", "S", "S", "S", V, V, "S", "S", "S", "S", V, "S", "S", "S", "S"};
    double end = 0;
    const PlayedRun run = Play(4, Winning("Level_5", order, end));
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const json* start = First(run, "mission_start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ((*start)["level"], 4);
    EXPECT_EQ(First(run, "level_error"), nullptr);
    // Every kill counts, the vehicles among them: 1, 2, ... 16.
    const std::vector<std::string> killed = Values(run, "_LevelManager.totalEnemeisKilled");
    ASSERT_EQ(killed.size(), order.size());
    for (size_t i = 0; i < killed.size(); ++i) EXPECT_EQ(killed[i], std::to_string(i + 1)) << "after kill " << i + 1;
    EXPECT_EQ(CountEvents(run, "vehicle_destroyed"), 4);
    EXPECT_EQ(CountEvents(run, "soldier_death"), 12);
    EXPECT_EQ(CountEvents(run, "mission_complete"), 1);
    EXPECT_EQ(First(run, "mission_failed"), nullptr);
    EXPECT_EQ(Values(run, "InGameController.isMissionComplete"), std::vector<std::string>{"true"});
}

TEST_F(VehicleLevelsEndToEndTest, TheAirfieldIsWonByBringingTheHelicopterDownAndClearingTheRunway) {
    std::vector<std::string> order = {"HeliController"};
    for (int i = 0; i < 23; ++i) order.push_back("S");
    double end = 0;
    const PlayedRun run = Play(9, Winning("Level_10", order, end));
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const std::vector<std::string> killed = Values(run, "_LevelManager.totalEnemeisKilled");
    ASSERT_EQ(killed.size(), order.size());
    EXPECT_EQ(killed.front(), "1");  // the helicopter is a kill like a soldier
    EXPECT_EQ(killed.back(), "24");
    EXPECT_EQ(CountEvents(run, "vehicle_destroyed"), 1);
    EXPECT_EQ(CountEvents(run, "mission_complete"), 1);
    EXPECT_EQ(First(run, "mission_failed"), nullptr);
}

TEST_F(VehicleLevelsEndToEndTest, StandingUnderTheirFireThePlayerDiesAndTheLevelIsLost) {
    struct Case {
        int levelNo;
        const char* scene;
    };
    for (const Case& c : {Case{4, "Level_5"}, Case{9, "Level_10"}}) {
        SCOPED_TRACE(c.scene);
        std::ostringstream s;
        s << Opening(c.scene) << "120 print InGameController.isGameOver\n121 quit\n";
        const PlayedRun run = Play(c.levelNo, s.str());
        ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
        const json* death = First(run, "player_death");
        const json* failed = First(run, "mission_failed");
        ASSERT_NE(death, nullptr);
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(First(run, "mission_complete"), nullptr);
        EXPECT_EQ(CountEvents(run, "vehicle_destroyed"), 0);
        EXPECT_EQ(Values(run, "InGameController.isGameOver"), std::vector<std::string>{"true"});
        // The vehicles had opened fire before.
        const json* firing = First(run, c.levelNo == 4 ? "vehicle_firing_point" : "heli_firing");
        ASSERT_NE(firing, nullptr);
        EXPECT_LT(firing->value("time", 1e9), death->value("time", 0.0));
    }
}

// The player's own weapons on the first truck of the valley road, which drives straight
// at the player's start: a rocket fired down the road once the truck has stopped at the
// end of its route, then a walk up the road and a grenade thrown at it.
TEST_F(VehicleLevelsEndToEndTest, ARocketHitAndAGrenadeBlastEachDamageTheTruck) {
    std::ostringstream s;
    s << Opening("Level_5") << "23.0 call InGameController.PlayerRPGPressed\n"
      << "24.0 press Fire\n24.3 release Fire\n"
      << "24.5 axis Vertical 1\n33.0 axis Vertical 0\n"
      << "33.1 call InputControl.GrenadeThrow true\n34.5 call InputControl.GrenadeThrow false\n"
      << "45 print Enemy_VahicleController.enemyHealth\n46 quit\n";
    for (double a = kTap; a < 46; a += 5.0) s << a << " call InGameController.ActivateArmor\n";
    const PlayedRun run = Play(4, s.str());
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    std::vector<const json*> hits, blasts;
    for (const json& e : run.trace) {
        if (e.value("event", "") == "vehicle_damage") hits.push_back(&e);
        if (e.value("event", "") == "explosion") blasts.push_back(&e);
    }
    ASSERT_EQ(hits.size(), 2u);
    ASSERT_EQ(blasts.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ((*hits[i])["name"], "Truck_1");
        EXPECT_GT((*hits[i])["damage"].get<double>(), 0.0);
        EXPECT_EQ((*hits[i])["frame"], (*blasts[i])["frame"]);  // each blast is the hit
        EXPECT_EQ((*blasts[i])["messages"], 1);
    }
    // The rocket goes off at head height where it meets the truck, the grenade on the road.
    EXPECT_GT((*blasts[0])["y"].get<double>(), 1.0);
    EXPECT_LT((*blasts[1])["y"].get<double>(), 0.5);
    EXPECT_LT((*blasts[0])["time"].get<double>(), 27.0);
    EXPECT_GT((*blasts[1])["time"].get<double>(), 34.5);
    const double left = 300.0 - (*hits[0])["damage"].get<double>() - (*hits[1])["damage"].get<double>();
    EXPECT_NEAR((*hits[1])["health"].get<double>(), left, 1e-3);
    const std::vector<std::string> health = Values(run, "Enemy_VahicleController.enemyHealth");
    ASSERT_EQ(health.size(), 1u);
    EXPECT_NEAR(std::stod(health[0]), left, 1e-3);
}

// The convoy of the second bonus level: four trucks on the road to the border. The
// armour is renewed every 5 s so that their fire does not end the run first.
TEST_F(VehicleLevelsEndToEndTest, TheConvoyGettingThroughToTheBorderLosesTheBonusLevel) {
    std::ostringstream s;
    s << Opening("Bonus_2", "Bonus Mission");
    for (double a = kTap; a < 170; a += 5.0) s << a << " call InGameController.ActivateArmor\n";
    s << "170 print InGameController.isGameOver\n171 quit\n";
    const PlayedRun run = Play(1, s.str(), "Bonus Mission");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const json* failed = First(run, "mission_failed");
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ((*failed)["mission"], "Bonus Mission");
    // The first truck: 2 s of alert, then at least the 356 units of road, straight, at 2.5 a
    // second (the curve through the waypoints is a little longer).
    const double arrival = kTap + 2.0 + 356.0 / 2.5;
    EXPECT_GE(failed->value("time", 0.0), arrival);
    EXPECT_LE(failed->value("time", 0.0), arrival + 4.0);
    EXPECT_EQ(First(run, "player_death"), nullptr);
    EXPECT_EQ(First(run, "mission_complete"), nullptr);
    EXPECT_EQ(CountEvents(run, "mission_failed"), 1);
    EXPECT_EQ(Values(run, "InGameController.isGameOver"), std::vector<std::string>{"true"});
}

TEST_F(VehicleLevelsEndToEndTest, TheConvoyStoppedBeforeTheBorderWinsTheBonusLevel) {
    const std::string V = "Enemy_VahicleController";
    double end = 0;
    const PlayedRun run = Play(1, Winning("Bonus_2", {V, V, V, V}, end, "Bonus Mission"), "Bonus Mission");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(Values(run, "_LevelManager.totalEnemeisKilled"), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(CountEvents(run, "vehicle_destroyed"), 4);
    EXPECT_EQ(CountEvents(run, "mission_complete"), 1);
    EXPECT_EQ(First(run, "mission_failed"), nullptr);
}

} // namespace
