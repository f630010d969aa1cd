// The weapon store played through the real binary, headless, by tapping its buttons
// by their paths: from a fresh store through consent to the menu, the weapon store
// from the main screen's WEAPONS button, a purchase refused for too little cash and
// made with enough, equipping, the next level's weapon cycle, and unlock all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/ScriptedRun.h"
#include "tests/engine/prefs/PrefsTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XvfbServer.h"

using nlohmann::json;

namespace {

struct StoreRun {
    test::ProcessResult result;
    std::vector<json> purchases;               // "purchase" events of the trace
    std::map<std::string, std::string> prefs;  // key -> value, from `fps prefs list`
    std::map<std::string, std::string> printed;  // "Type.field" -> value
};

struct WeaponStoreEndToEndTest : ::testing::Test {
    test::TempDir dir{"fps_store_e2e"};

    StoreRun Play(const std::string& script, bool headless = true, const std::string& size = "1280x720") {
        test::ScriptedRun played = test::RunScript(dir.path, kOpening + script,
                                                   test::ScriptOptions().Name("store").Args({"--size", size}).Headless(headless));
        StoreRun run;
        run.result = std::move(played.result);
        run.purchases = test::TraceEvents(dir.path / "trace.jsonl", "purchase");
        run.prefs = std::move(played.prefs);
        for (const std::string& line : played.printed)
            if (const size_t eq = line.find(" = "); eq != std::string::npos)
                run.printed[line.substr(0, eq)] = line.substr(eq + 3);
        return run;
    }

    // Consent on a fresh store; the menu is up by 3 s and the store opened from it.
    static constexpr const char* kOpening =
        "0.5 call StarterScriptConsent.AcceptBtnClicked\n"
        "3.0 tap Screens/MainMenu/WeaponsButton\n";

};

std::string Result(const json& e) { return e.value("item", "") + ":" + e.value("result", ""); }

constexpr const char* kBuyEquipAndPlay =
        "3.2 tap WeaponSelection/NextButton\n"       // Desert Eagle, 2000
        "3.4 tap WeaponSelection/BuyButton\n"        // no cash yet
        "3.5 print GenericPopUp.popUpTitleText\n"   // where the pop-up is: under the store
        "3.5 print GenericPopUp.ButtonAction\n"
        "3.6 tap PopUp/ExitButton\n"
        "3.8 call StoreManager.addCoins 5500\n"
        "4.0 tap WeaponSelection/BuyButton\n"
        "4.2 tap PopUp/MainButton\n"                 // OK on the congratulations
        "4.4 tap WeaponSelection/NextButton\n"       // MP5, 3500: leaves 0
        "4.6 tap WeaponSelection/BuyButton\n"
        "4.8 tap PopUp/MainButton\n"
        "5.0 tap WeaponSelection/PrevButton\n"       // back to the Desert Eagle, owned
        "5.2 tap WeaponSelection/EquipButton\n"
        "5.4 call MissionManager.SetSelectedMission Mission_1\n"
        "5.5 load Level_1\n"
        "7.5 print InGameController.UnlockedWeapons\n"
        "7.6 print InGameController.currentWeaponIndex\n"
        "8.0 quit\n";  // a window stays open until it is closed

void ExpectBoughtEquippedAndInTheCycle(const StoreRun& run) {
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    ASSERT_EQ(run.purchases.size(), 3u);
    EXPECT_EQ(Result(run.purchases[0]), "Desert Eagle:not_enough_cash");
    EXPECT_EQ(Result(run.purchases[1]), "Desert Eagle:bought");
    EXPECT_EQ(Result(run.purchases[2]), "MP5:bought");
    EXPECT_EQ(run.printed.at("GenericPopUp.popUpTitleText"), "Canvas/Screens/WeaponSelection/PopUp/Title");
    EXPECT_EQ(run.printed.at("GenericPopUp.ButtonAction"), "WatchVideo");
    EXPECT_EQ(run.prefs.at("TotalCoins"), "0");
    EXPECT_EQ(run.prefs.at("Desert Eagle"), "Purchase");
    EXPECT_EQ(run.prefs.at("MP5"), "Purchase");
    EXPECT_EQ(run.prefs.at("Shotgun"), "NON");
    EXPECT_EQ(run.prefs.at("_Equiped"), "Desert Eagle");
    // The level's weapon cycle: the equipped weapon first, then every owned one.
    const std::string cycle = run.printed.at("InGameController.UnlockedWeapons");
    EXPECT_EQ(cycle, "[Play/Player/MainCamera/Weapons/Desert Eagle, Play/Player/MainCamera/Weapons/MP5, "
                     "Play/Player/MainCamera/Weapons/AK47]");
    EXPECT_EQ(run.printed.at("InGameController.currentWeaponIndex"), "0");
}

TEST_F(WeaponStoreEndToEndTest, BuyWithTooLittleThenEnoughCashEquipAndFindItInTheNextLevel) {
    ExpectBoughtEquippedAndInTheCycle(Play(kBuyEquipAndPlay));
}

TEST_F(WeaponStoreEndToEndTest, TheSameInAWindow) {
    if (!test::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    test::XvfbServer server;
    std::string error;
    ASSERT_TRUE(server.Start("1600x900x24", error)) << error;
    prefs_test::ScopedEnv display("DISPLAY", server.display());
    prefs_test::ScopedEnv sound("SDL_AUDIODRIVER", std::string("dummy"));
    prefs_test::ScopedEnv gl("LIBGL_ALWAYS_SOFTWARE", std::string("1"));
    // The GL driver keeps allocations until exit; leaks are checked in the headless run.
    const char* asan = std::getenv("ASAN_OPTIONS");
    prefs_test::ScopedEnv leaks("ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") +
                                                    "detect_leaks=0");
    ExpectBoughtEquippedAndInTheCycle(Play(kBuyEquipAndPlay, false));
}

TEST_F(WeaponStoreEndToEndTest, UnlockAllFailsAt29999AndTakesExactly30000) {
    const StoreRun run = Play(
        "3.2 call StoreManager.addCoins 29999\n"
        "3.4 tap WeaponSelection/UnlockAll\n"
        "3.6 tap PopUp/ExitButton\n"
        "3.8 call StoreManager.addCoins 1\n"
        "4.0 tap WeaponSelection/UnlockAll\n"
        "4.2 tap PopUp/MainButton\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    ASSERT_EQ(run.purchases.size(), 2u);
    EXPECT_EQ(Result(run.purchases[0]), "unlock_all:not_enough_cash");
    EXPECT_EQ(Result(run.purchases[1]), "unlock_all:bought");
    EXPECT_EQ(run.prefs.at("TotalCoins"), "0");
    EXPECT_EQ(run.prefs.at("unlockedAll"), "true");
    for (const char* weapon : {"Monster Axe", "Desert Eagle", "MP5", "Shotgun", "AK47", "M4A1", "Sniper", "Minigun"})
        EXPECT_EQ(run.prefs.at(weapon), "Purchase") << weapon;
}

// The store's buttons by pointer, as a finger on a phone-shaped screen presses them:
// the arrow and BUY at their places on the screen at each size (origin bottom left).
TEST_F(WeaponStoreEndToEndTest, ArrowAndBuyByPointerAtEverySize) {
    struct Size {
        const char* size;
        int nextX, nextY;  // the > arrow
        int buyX, buyY;    // BUY
    };
    const Size sizes[] = {
        {"1280x720", 860, 406, 490, 131},
        {"1920x1080", 1290, 609, 735, 196},
        {"2400x1080", 1569, 617, 948, 156},
    };
    for (const Size& sz : sizes) {
        SCOPED_TRACE(sz.size);
        std::filesystem::remove(dir.path / "prefs.sqlite");
        std::ostringstream s;
        s << "3.2 call StoreManager.addCoins 2000\n"
          << "3.4 pointer " << sz.nextX << " " << sz.nextY << " down\n"
          << "3.5 pointer " << sz.nextX << " " << sz.nextY << " up\n"
          << "3.6 print WeaponUIController.CurrentWeaponName\n"
          << "3.8 pointer " << sz.buyX << " " << sz.buyY << " down\n"
          << "3.9 pointer " << sz.buyX << " " << sz.buyY << " up\n";
        const StoreRun run = Play(s.str(), true, sz.size);
        ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
        EXPECT_EQ(run.printed.at("WeaponUIController.CurrentWeaponName"), "Desert Eagle");
        ASSERT_EQ(run.purchases.size(), 1u);
        EXPECT_EQ(Result(run.purchases[0]), "Desert Eagle:bought");
        EXPECT_EQ(run.prefs.at("TotalCoins"), "0");
    }
}

} // namespace
