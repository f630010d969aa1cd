// The main menu played through the real binary, headless, by tapping its buttons by
// their paths: from a fresh store through consent to the main screen, the campaign's
// first level chosen and started behind the loading bar, won, and back on mission
// selection with the next level unlocked and selected; a deathmatch started at
// "Hard" asks for the "Hard" arena.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/ScriptedRun.h"
#include "tests/support/TestFiles.h"

using nlohmann::json;

namespace {

constexpr int kLevel1Enemies = 10;
constexpr double kKillGap = 3.3;  // soldiers' bodies go 3 s after death

using MenuRun = test::ScriptedRun;

struct MenuEndToEndTest : ::testing::Test {
    test::TempDir dir{"fps_menu_e2e"};

    MenuRun Play(const std::string& script) { return test::RunScript(dir.path, script, test::ScriptOptions().Name("menu")); }

    static std::vector<std::string> Values(const MenuRun& run, const std::string& field) { return run.Values(field); }
    // Times of the scene loads of `scene`.
    static std::vector<double> Loads(const MenuRun& run, const std::string& scene) {
        std::vector<double> times;
        for (const json& e : run.trace)
            if (e.value("event", "") == "scene_load" && e.value("scene", "") == scene) times.push_back(e.value("time", -1.0));
        return times;
    }
};

TEST_F(MenuEndToEndTest, CampaignLevelChosenOnTheMenuLoadsBehindTheBarAndAWinComesBackToTheNextLevel) {
    const double start = 4.8;
    const double tap = 12.0;  // the objective panel's button, once the text has typed out
    const double firstKill = 12.5;
    const double lastKill = firstKill + (kLevel1Enemies - 1) * kKillGap;
    std::ostringstream s;
    s << "0.5 tap AcceptButton\n"
      << "4.0 print MainUIController.LastMenu\n"
      << "4.0 print MainUIController.LastVisitScreens\n"
      << "4.1 tap PlayButton\n"
      << "4.3 print MainUIController.LastMenu\n"
      << "4.4 tap Campaign/Play\n"
      << "4.6 print MainUIController.LastVisitScreens\n"
      << "4.6 print MissionSelectionUI.Mission\n"
      << "4.7 tap Content/Level_1\n"
      << start << " tap Info/StartButton\n"
      << start + 0.1 << " print MainUIController.isLoadingStart\n"
      << tap << " tap TapToPlay\n";
    for (int i = 0; i < kLevel1Enemies; ++i) s << firstKill + i * kKillGap << " call SoldierHealth.ApplyDamage 1000\n";
    s << lastKill + 13 << " tap NextButton\n"
      << lastKill + 16 << " print MainUIController.LastMenu\n"
      << lastKill + 16 << " print MainUIController.LastVisitScreens\n"
      << lastKill + 16 << " print MissionManager.SelectedLevel\n"
      << lastKill + 16 << " print MissionSelectionUI.UnLockedLevels\n"
      << lastKill + 16 << " print MissionSelectionUI.ObjectiveString\n"
      << lastKill + 17 << " quit\n";
    const MenuRun run = Play(s.str());
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;

    // Consent, then the menu on its main screen.
    EXPECT_EQ(run.prefs.at("PrivacyPolicy"), "Consented");
    EXPECT_EQ(Values(run, "MainUIController.LastMenu"),
              (std::vector<std::string>{"MainMenu", "ModeSelection", "MissionSelection"}));
    EXPECT_EQ(Values(run, "MainUIController.LastVisitScreens"),
              (std::vector<std::string>{"[MainMenu]", "[MainMenu, ModeSelection, MissionSelection]",
                                        "[MainMenu, ModeSelection, MissionSelection]"}));
    EXPECT_EQ(Values(run, "MissionSelectionUI.Mission").front(), "Mission_1");
    EXPECT_EQ(Values(run, "MainUIController.isLoadingStart"), std::vector<std::string>{"true"});

    // The level scene loads once, after the loading screen's 2 s.
    const std::vector<double> level = Loads(run, "Level_1");
    ASSERT_EQ(level.size(), 1u);
    EXPECT_GE(level[0], start + 2.0);
    EXPECT_LT(level[0], start + 4.0);
    int completions = 0;
    for (const json& e : run.trace) completions += e.value("event", "") == "mission_complete";
    EXPECT_EQ(completions, 1);

    // Back on mission selection with the second level unlocked and selected.
    const std::vector<double> menus = Loads(run, "MainMenuUI");
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_GT(menus[1], lastKill);
    EXPECT_EQ(run.prefs.at("Mission_1"), "1");
    EXPECT_EQ(Values(run, "MissionManager.SelectedLevel"), std::vector<std::string>{"1"});
    EXPECT_EQ(Values(run, "MissionSelectionUI.UnLockedLevels"), std::vector<std::string>{"1"});
    EXPECT_EQ(Values(run, "MissionSelectionUI.ObjectiveString"),
              std::vector<std::string>{"Clear the village of hostile soldiers. 12 of them stand between you and the road."});
}

TEST_F(MenuEndToEndTest, DeathmatchStartedAtHardAsksForTheHardArena) {
    const MenuRun run = Play(
        "0.5 tap AcceptButton\n"
        "4.1 tap PlayButton\n"
        "4.3 tap Deathmatch/Hard\n"
        "4.5 tap Deathmatch/Play\n"
        "10.5 print InGameController.isTDM\n"
        "10.5 print InGameController.SelectedMission\n"
        "11 quit\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.prefs.at("DifficultyLevel"), "Hard");
    EXPECT_EQ(run.prefs.at("CurrentUnLockedMission"), "Mission_2");
    const std::vector<double> arena = Loads(run, "TDM");
    ASSERT_EQ(arena.size(), 1u);
    EXPECT_GE(arena[0], 6.5);
    EXPECT_EQ(Values(run, "InGameController.isTDM"), std::vector<std::string>{"true"});
    EXPECT_EQ(Values(run, "InGameController.SelectedMission"), std::vector<std::string>{"Mission_2"});
    // The controller built the arena of the stored difficulty, and nothing else.
    std::vector<std::string> arenas;
    for (const json& e : run.trace) {
        EXPECT_NE(e.value("event", ""), "level_error") << e.dump();
        const std::string built = e.value("event", "") == "instantiate" ? e.value("template", "") : "";
        if (built.size() > 4 && built.compare(built.size() - 4, 4, "_TDM") == 0) arenas.push_back(built);
    }
    EXPECT_EQ(arenas, std::vector<std::string>{"Hard_TDM"});
}

// The same buttons by pointer (a finger acts as the mouse) on a desktop and two
// phone-shaped screens: PLAY in the middle opens mode selection, BACK at the top left
// goes home again. The canvas scales by the geometric mean of the two ratios to
// 1280x720, so the buttons sit at the same canvas units on every screen.
TEST_F(MenuEndToEndTest, PlayAndBackWorkByPointerOnDesktopAndPhoneShapedScreens) {
    struct Case {
        int w, h;
    };
    for (const Case c : {Case{1280, 720}, Case{1920, 1080}, Case{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const double scale = std::sqrt((c.w / 1280.0) * (c.h / 720.0));
        const int playX = c.w / 2, playY = static_cast<int>(c.h / 2.0 + 20 * scale);  // PLAY at (0, 20)
        const int backX = static_cast<int>(91 * scale), backY = static_cast<int>(c.h - 44 * scale);  // BACK's middle
        std::ostringstream s;
        s << "0.5 tap AcceptButton\n"
          << "4.0 pointer " << playX << " " << playY << " down\n"
          << "4.05 pointer " << playX << " " << playY << " up\n"
          << "4.2 print MainUIController.LastVisitScreens\n"
          << "4.3 pointer " << backX << " " << backY << " down\n"
          << "4.35 pointer " << backX << " " << backY << " up\n"
          << "4.5 print MainUIController.LastVisitScreens\n"
          << "4.6 quit\n";
        const auto scriptFile = dir.path / "pointer.script";
        std::ofstream(scriptFile) << s.str();
        std::filesystem::remove(dir.path / "pointer.sqlite");
        const test::ProcessResult result = test::RunProcess(
            FPS_BINARY, {"--headless", "--size", std::to_string(c.w) + "x" + std::to_string(c.h), "--prefs",
                         (dir.path / "pointer.sqlite").string(), "--script", scriptFile.string()});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.out.find("LastVisitScreens = [MainMenu, ModeSelection]\n"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("LastVisitScreens = [MainMenu]\n"), std::string::npos) << result.out;
    }
}

} // namespace
