/*
 * Plays missions to their end, or pauses them, and checks the panels that open: what is paid, how
 * the figures count up, and which scene and menu come next. HudScene supplies the world: Build
 * sets it up, Play starts the level and reports kills, Advance runs frames. A finished mission
 * opens its panel after a delay and pays the wallet at that point, then counts its figures up
 * until the time scale drops to 0. RunToEnd uses that drop as its stop sign, so the scale must be
 * above 0 when it is called.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/SceneManager.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefStore.h"
#include "engine/time/Time.h"
#include "engine/ui/Slider.h"
#include "game/campaign/_LevelManager.h"
#include "game/hud/BaseUI.h"
#include "game/shell/PrefKeys.h"
#include "tests/game/hud/HudTestSupport.h"

using engine::PlayerPrefs;
using game::BaseUI;
namespace Keys = game::PrefKeys;

namespace {

struct BaseUITest : ::testing::Test, hudtest::HudScene {
    // Null both when no panel is open and when the open one carries no BaseUI, so tests assert on
    // it before going further.
    BaseUI* panel() const {
        engine::GameObject* go = hud->CurrentPanel();
        return go ? go->GetComponent<BaseUI>() : nullptr;
    }
    std::string Figure(const char* child) const {
        engine::Transform* t = hud->CurrentPanel()->transform().Find(child);
        return t ? t->gameObject().GetComponent<engine::Text>()->text() : "<none>";
    }
    // Plays a level: tap to play, then the given number of kills.
    void Play(int kills) {
        Advance(0.2);
        hud->TAPTOPlay();
        // The kills go straight to the level manager, so no enemy has to be shot. With a count of
        // 0 the level is only started, which also works for a level without a kill goal.
        for (int i = 0; i < kills; ++i) controller->_levelManager->EnemyDead(false);
    }
    // Runs frames until the result routine has frozen the world (at most a minute).
    void RunToEnd() {
        for (int i = 0; i < 3600 && engine::Time::timeScale() != 0.0f; ++i) engine->Frame(1.0 / 60);
    }
};

TEST_F(BaseUITest, CompletedMissionPaysFullRewardWhenThePanelOpensThenCountsUp) {
    Build(0);  // reward 500, experience 100
    Play(3);   // the third kill wins
    ASSERT_TRUE(controller->isMissionComplete);
    // 117 frames, 1.95 s after the winning kill, and still no panel. The 6 frames further down
    // make it 2.05 s, which places the opening close to 2 s.
    Advance(1.95);
    EXPECT_EQ(hud->CurrentPanel(), nullptr);
    EXPECT_EQ(catalogue().CurrentMenu, "MainMenu");
    Advance(0.1);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(hud->CurrentPanel()->name(), "MissionCompleted");
    EXPECT_EQ(&hud->CurrentPanel()->transform().parent()->gameObject(), &hud->gameObject());
    EXPECT_EQ(catalogue().CurrentMenu, "MissionSelection");
    EXPECT_EQ(catalogue().GetunLockedLevels("Mission_1"), 1);
    EXPECT_FALSE(kitCanvas->activeSelf());
    // Paid before a single figure is shown.
    EXPECT_EQ(wallet().GetTotalCoins(), 500);
    EXPECT_EQ(wallet().GetTotalXP(), 100);
    EXPECT_EQ(Figure("Reward"), "");
    EXPECT_TRUE(panel()->rewardPaid());
    EXPECT_EQ(panel()->paidCoins(), 500);
    EXPECT_EQ(panel()->paidXp(), 100);

    RunToEnd();
    // The figures are final only here, while the wallet checks below repeat the amounts from the
    // opening: counting up adds no money.
    EXPECT_EQ(Figure("Kills"), "3");
    EXPECT_EQ(Figure("Reward"), "500");
    EXPECT_EQ(Figure("Health"), "100");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(wallet().GetTotalCoins(), 500);
    EXPECT_EQ(wallet().GetTotalXP(), 100);
}

TEST_F(BaseUITest, FailedMissionPaysTwentyPercentAndLeavesTheProgressAlone) {
    Build(0);
    Play(1);
    player->hitPoints = 0.0f;
    controller->LevelFailed();
    // A failure opens its panel sooner than a win: absent after 1.45 s, present after 1.55 s.
    Advance(1.45);
    EXPECT_EQ(hud->CurrentPanel(), nullptr);
    Advance(0.1);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(hud->CurrentPanel()->name(), "MissionFailed");
    // One fifth of the level's 500 coins and 100 experience, so 100 and 20.
    EXPECT_EQ(wallet().GetTotalCoins(), 100);
    EXPECT_EQ(wallet().GetTotalXP(), 20);
    EXPECT_EQ(panel()->paidCoins(), 100);
    EXPECT_EQ(panel()->paidXp(), 20);
    EXPECT_EQ(catalogue().CurrentMenu, "MainMenu");
    EXPECT_EQ(catalogue().GetunLockedLevels("Mission_1"), 0);

    RunToEnd();
    EXPECT_EQ(Figure("Kills"), "1");
    EXPECT_EQ(Figure("Reward"), "100");
    EXPECT_EQ(Figure("Health"), "0");
}

TEST_F(BaseUITest, ZeroRewardShowsZeroAtOnceAndGoesOnAfterOneSecond) {
    Build(1);  // reward 0
    Play(0);
    controller->LevelFailed();
    // 91 frames, one more than the 1.5 s delay of a failed mission, so the panel has only just
    // opened.
    Advance(1.5 + 1.0 / 60);
    ASSERT_NE(panel(), nullptr);
    Advance(1.5 + 2.0 / 60);  // health read, one frame of kills
    Advance(1.0);             // the kill figure's second
    // With nothing to count, the reward reads "0" straight away, but health must still be empty
    // because the routine waits a second between the two figures.
    EXPECT_EQ(Figure("Reward"), "0");
    EXPECT_EQ(Figure("Health"), "");
    Advance(1.0);
    EXPECT_NE(Figure("Health"), "");
    EXPECT_EQ(wallet().GetTotalCoins(), 0);
}

TEST_F(BaseUITest, WithoutALevelManagerTheKillFigureStaysZero) {
    Build(2);  // "Mission_3" is not in the fixture: no level is built
    ASSERT_FALSE(controller->_levelManager);
    // Called directly, because without a level manager there are no kills to report that could win
    // the mission.
    controller->MissionComplete();
    Advance(2.05);
    ASSERT_NE(panel(), nullptr);
    RunToEnd();
    EXPECT_EQ(Figure("Kills"), "0");
    EXPECT_EQ(Figure("Reward"), "25");
    EXPECT_EQ(wallet().GetTotalCoins(), 25);
    EXPECT_EQ(wallet().GetTotalXP(), 5);
}

TEST_F(BaseUITest, CountUpsRoundHalvesToEvenAndEndOnTheirFigures) {
    // Both targets are reached in fifty steps: 25 / 50 = 0.5 for the cash and 62.5 / 50 = 1.25 for
    // the health. These values are exact in binary, so the halves are true ties and the rounding
    // rule decides the label.
    Build(2);  // reward 25: the cash climbs in steps of 0.5
    Frames(2);
    player->hitPoints = 62.5f;  // steps of 1.25, ends exactly on 62.5
    controller->MissionComplete();
    Advance(2.0 + 1.0 / 60);
    ASSERT_NE(panel(), nullptr);
    // The cash label frame by frame, from its first step on.
    std::vector<std::string> cash;
    // The same stop condition as RunToEnd, written out so that the label can be sampled after each
    // frame. Empty labels are skipped, which makes the first entry the first step; repeated texts
    // are kept, since a run such as 2, 2, 2 is what shows the rounding.
    for (int i = 0; i < 3600 && engine::Time::timeScale() != 0.0f; ++i) {
        engine->Frame(1.0 / 60);
        if (!Figure("Reward").empty()) cash.push_back(Figure("Reward"));
    }
    // 0.5 -> 0, 1 -> 1, 1.5 -> 2, 2 -> 2, 2.5 -> 2, 3 -> 3, 3.5 -> 4, 4 -> 4, 4.5 -> 4
    ASSERT_GE(cash.size(), 9u);
    const std::vector<std::string> start{"0", "1", "2", "2", "2", "3", "4", "4", "4"};
    EXPECT_EQ(std::vector<std::string>(cash.begin(), cash.begin() + 9), start);
    EXPECT_EQ(cash.back(), "25");
    EXPECT_EQ(Figure("Health"), "62");  // 62.5 goes to the even neighbour

    // 37.5 in steps of 0.75 ends exactly on 37.5, which rounds up to 38.
    engine::Destroy(hud->CurrentPanel());
    // The first result left the scale at 0. Without this reset RunToEnd would return at once and
    // no figure would be counted.
    engine::Time::SetTimeScale(1.0f);
    player->hitPoints = 37.5f;
    // Runs the failure routine directly on the HUD, giving a second panel in the same scene with
    // the new health.
    hud->StartCoroutine(hud->LevelFailed());
    RunToEnd();
    EXPECT_EQ(Figure("Health"), "38");
}

TEST_F(BaseUITest, LeavingDuringTheCountUpKeepsTheRewardPaidOnce) {
    Build(0);
    Play(3);
    Advance(2.05);
    ASSERT_NE(panel(), nullptr);
    Advance(2.6);  // into the cash count-up
    const std::string midway = Figure("Reward");
    // Neither empty nor 500 shows that the count-up really is under way, otherwise the test would
    // not cover leaving in the middle.
    EXPECT_NE(midway, "");
    EXPECT_NE(midway, "500");

    panel()->GameStatusUI("Complete");  // a second run of the routine on the same panel pays nothing
    panel()->Home();
    panel()->Home();  // a second press starts no second load
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(catalogue().CurrentMenu, "MainMenu");
    // Leaving switches the player body off at once, before the menu scene has loaded.
    EXPECT_FALSE(player->gameObject().activeSelf());
    Advance(2.0);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenuUI");
    EXPECT_EQ(Events("scene_load").size(), 1u);
    EXPECT_EQ(wallet().GetTotalCoins(), 500);
    EXPECT_EQ(wallet().GetTotalXP(), 100);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TotalCoins), 500);
}

TEST(BaseUIStoreTest, TheRewardIsInTheStoreFileInTheFrameThePanelOpens) {
    // The store has to be a file here, so this test makes its own scene with onDisk set instead of
    // using the fixture, which keeps the default.
    struct Scene : hudtest::HudScene {
        Scene() : HudScene(true) {}
    } scene;
    scene.Build(0);
    scene.Advance(0.2);
    scene.hud->TAPTOPlay();
    for (int i = 0; i < 3; ++i) scene.controller->_levelManager->EnemyDead(false);
    while (!scene.hud->CurrentPanel()) scene.engine->Frame(1.0 / 60);
    // Read by another connection while the game still runs, as after a kill right now.
    engine::PrefStore file;
    // The engine is neither stopped nor given another frame before this read, so the values must
    // already be written out. The reader is declared after the scene and is therefore destroyed
    // first, before the scene removes its folder.
    ASSERT_TRUE(file.OpenReadOnly((scene.dir / "prefs.sqlite").string()));
    EXPECT_EQ(file.GetInt(Keys::TotalCoins), 500);
    EXPECT_EQ(file.GetInt(Keys::TotalXP), 100);
    EXPECT_EQ(file.GetInt("Mission_1"), 1);
}

TEST_F(BaseUITest, NextLevelReturnsToMissionSelectionWithTheNextLevelChosen) {
    Build(0);
    Play(3);
    Advance(2.05);
    ASSERT_NE(panel(), nullptr);
    RunToEnd();
    panel()->LoadNextLevel();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    Advance(2.0);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenuUI");
    EXPECT_EQ(catalogue().CurrentMenu, "MissionSelection");
    // Level 0 was played, so the chosen level moves on to 1.
    EXPECT_EQ(catalogue().SelectedLevel, 1);
}

TEST_F(BaseUITest, ReplayLoadsTheSelectedLevelsSceneAndAMissingSceneLeavesThePanelUsable) {
    Build(0);
    // Just over 3 s of game time, after which a pause opens its panel at once instead of waiting.
    Advance(3.05);
    hud->pauseClicked();
    ASSERT_NE(panel(), nullptr);
    panel()->Replay();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    Advance(2.0);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Level_1");

    // Level 2's scene "Level_9" does not exist.
    Build(2);
    Advance(3.05);
    hud->pauseClicked();
    ASSERT_NE(panel(), nullptr);
    panel()->Replay();
    Advance(1.0);
    // The failed load leaves Level_1 active. The loading sign must be hidden again and Home must
    // still work, or the player would be stuck on this panel.
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Level_1");
    EXPECT_FALSE(hud->CurrentPanel()->transform().Find("Loading")->gameObject().activeSelf());
    panel()->Home();  // the player can still leave
    Advance(2.0);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenuUI");
}

TEST_F(BaseUITest, SensitivitySliderShowsTheStoredValueAndWritesChanges) {
    PlayerPrefs::SetFloat(Keys::Sensitivity, 2.0f);
    Build(0);
    Advance(3.05);
    // Counted before the panel opens, so that a write caused by merely setting the slider to the
    // stored 2.0 would show up as an extra event.
    const size_t writes = Events("pref").size();
    hud->pauseClicked();
    engine->Frame(1.0 / 60);
    auto* slider = hud->CurrentPanel()->transform().Find("Sensitivity")->gameObject().GetComponent<engine::Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 2.0f);
    EXPECT_EQ(Events("pref").size(), writes);  // showing it writes nothing

    slider->SetValue(4.0f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(Keys::Sensitivity), 4.0f);
    // A change reaches the running mouse look as well as the store, so it takes effect without a
    // new scene.
    EXPECT_FLOAT_EQ(hud->ref_SmoothMouseLook->sensitivity, 4.0f);
}

TEST_F(BaseUITest, RewardPopUpRefreshesTheGrenadeCount) {
    Build(0);
    Advance(3.05);
    hud->pauseClicked();
    inventory().GiveGrenade(3);
    panel()->ShowRewardSecuessPopUp();
    // The 2 grenades held at the start plus the 3 given, read from the HUD label rather than the
    // inventory.
    EXPECT_EQ(Label("Grenades"), "5");
}

} // namespace
