// The survival scene and the tower-defence test scene played through the real binary,
// headless, the way a tester drives them with a script and reads the trace.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/ScriptedRun.h"
#include "tests/support/TestFiles.h"

using nlohmann::json;

namespace {

struct WeaponScenesEndToEndTest : ::testing::Test {
    test::TempDir dir{"fps_weapon_scenes_e2e"};
    test::ProcessResult result;
    std::vector<json> trace;

    void Play(const std::string& script, const char* seconds) {
        test::ScriptedRun run = test::RunScript(dir.path, script, test::ScriptOptions().Args({"--seconds", seconds}));
        result = std::move(run.result);
        trace = std::move(run.trace);
    }
    // The printed value of `field` at the `nth` print of it (counting from 0).
    std::string Printed(const std::string& field, int nth = 0) const {
        for (const json& e : trace)
            if (e.value("event", "") == "print" && e.value("field", "") == field && nth-- == 0)
                return e.value("value", "");
        return "<not printed>";
    }
    int Count(const std::string& event, const std::string& key = "", const std::string& value = "") const {
        int n = 0;
        for (const json& e : trace)
            if (e.value("event", "") == event && (key.empty() || e.value(key, "") == value)) ++n;
        return n;
    }
    const json* First(const std::string& event) const {
        for (const json& e : trace)
            if (e.value("event", "") == event) return &e;
        return nullptr;
    }
};

TEST_F(WeaponScenesEndToEndTest, SurvivalRunsUntilThePlayerFallsUnderFireAndShowsTheKills) {
    // After consent (the wallet is up) the survival scene is loaded; insurgents come from
    // 2 + 5 s after the load, one every 5 s; three are shot down, the others keep firing
    // until the player falls.
    Play("0.5 call StarterScriptConsent.AcceptBtnClicked\n"
         "2.0 load ArabicScene\n"
         "11 call WS_DamageManager.ApplyDamage 1000\n"
         "17 call WS_DamageManager.ApplyDamage 1000\n"
         "23 call WS_DamageManager.ApplyDamage 1000\n"
         "24 print SurvivalController.kills\n"
         "24 print SurvivalController.isOver\n"
         "110 print SurvivalController.kills\n"
         "110 print SurvivalController.isOver\n"
         "110 print FPSPlayer.hitPoints\n"
         "111 tap ResultPanel/Frame/HomeButton\n",
         "113");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Count("scene_load", "scene", "ArabicScene"), 1);
    EXPECT_GE(Count("instantiate", "template", "Survival/Insurgent"), 5);  // they kept coming
    EXPECT_EQ(Printed("SurvivalController.kills"), "3");
    EXPECT_EQ(Printed("SurvivalController.isOver"), "false");
    // The enemies' fire, not the script, took the player down.
    EXPECT_EQ(Printed("FPSPlayer.hitPoints"), "0");
    const json* over = First("survival_over");
    ASSERT_NE(over, nullptr);
    EXPECT_EQ((*over)["kills"], 3);
    EXPECT_EQ((*over)["reward"], 60);  // the first three spawns pay 20 each (0, 0.1 and 0.2 more)
    EXPECT_GT((*over)["time"].get<double>(), 24.0);
    EXPECT_EQ(Printed("SurvivalController.kills", 1), "3");
    EXPECT_EQ(Printed("SurvivalController.isOver", 1), "true");
    // The cash went into the wallet in the frame the run ended.
    int coinsBefore = 0, coinsAfter = -1;
    for (const json& e : trace) {
        if (e.value("event", "") != "pref" || e.value("key", "") != "TotalCoins") continue;
        if (e["frame"] < (*over)["frame"]) coinsBefore = std::stoi(e.value("value", "0"));
        if (e["frame"] == (*over)["frame"]) coinsAfter = std::stoi(e.value("value", "0"));
    }
    EXPECT_EQ(coinsAfter, coinsBefore + 60);
    const json* freeze = First("time_scale");
    ASSERT_NE(freeze, nullptr);
    EXPECT_EQ((*freeze)["value"], 0.0);
    // The result panel is up and its home button leaves for the main menu.
    bool home = false;
    for (const json& e : trace)
        home = home || (e.value("event", "") == "scene_load" && e.value("scene", "") == "MainMenuUI" &&
                        e["frame"] > (*over)["frame"]);
    EXPECT_TRUE(home);
}

TEST_F(WeaponScenesEndToEndTest, TowersBoughtWithTheStartingMoneyShootTargetsAndKillsPayIntoTheShop) {
    // 120 to start. A tower chosen and cancelled with a right click costs nothing; then
    // two gun towers at 50 by their button, each placed with a click on the ground beside
    // the road; the targets driving the road die and pay 20 each.
    Play("0.5 load TD\n"
         "0.6 pointer 95 685 down\n"
         "0.65 pointer 95 685 up\n"
         "0.7 print WS_BuyMenu.indexSelected\n"
         "0.8 pointer 640 360 down right\n"
         "0.85 pointer 640 360 up right\n"
         "0.9 print WS_BuyMenu.indexSelected\n"
         "0.95 pointer 640 360 down\n"
         "0.97 pointer 640 360 up\n"
         "1.0 pointer 95 685 down\n"
         "1.05 pointer 95 685 up\n"
         "1.2 pointer 640 360 down\n"
         "1.25 pointer 640 360 up\n"
         "1.4 pointer 95 685 down\n"
         "1.45 pointer 95 685 up\n"
         "1.6 pointer 500 330 down\n"
         "1.65 pointer 500 330 up\n"
         "1.8 print WS_BuyMenu.Money\n"
         "1.8 print WS_BuyMenu.Score\n"
         "40 print WS_BuyMenu.Money\n"
         "40 print WS_BuyMenu.Score\n",
         "41");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Printed("WS_BuyMenu.indexSelected"), "0");
    EXPECT_EQ(Printed("WS_BuyMenu.indexSelected", 1), "-1");  // the right click cancelled
    EXPECT_EQ(Count("instantiate", "template", "WeaponsDemo/GunTower"), 2);
    EXPECT_EQ(Printed("WS_BuyMenu.Money"), "20");
    EXPECT_EQ(Printed("WS_BuyMenu.Score"), "0");
    const int kills = std::stoi(Printed("WS_BuyMenu.Score", 1));
    EXPECT_GE(kills, 3);
    EXPECT_EQ(std::stoi(Printed("WS_BuyMenu.Money", 1)), 20 + 20 * kills);
}

} // namespace
