// The mission selection screen of the shipped menu scene: locks from the stored unlock
// index, the selected level, reward and objective, the arrows at both ends and for
// "Bonus Mission", the typing routine and the page of the selected level.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/Sprite.h"
#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/campaign/MissionManager.h"
#include "game/menu/MainUIController.h"
#include "game/menu/MissionSelectionUI.h"
#include "kits/KitTypes.h"
#include "kits/scroller/PageScroller.h"

using engine::GameObject;
using engine::PlayerPrefs;
using game::MainUIController;
using game::MissionManager;
using game::MissionSelectionUI;

namespace {

// Runs the shipped menu scene in a live engine and reads the results off the screen object itself.
// Enter() stores the unlock index in PlayerPrefs and gives the MissionManager its mission and menu
// name before the scene loads, so the screen opens on that state. The tests then act through the
// screen's own methods or Button::Press, and compare the level held by the MissionManager with the
// texts and button sprites. Time moves through Step() and Seconds(), so typing and scrolling
// advance in whole frames.
constexpr double kFrame = 1.0 / 60;

struct MissionSelectionUITest : ::testing::Test {
    // Config() runs while the fixture is still being constructed; it is static and touches no
    // member.
    engine::Engine engine{Config()};
    // Both pointers stay null until Enter() has loaded the scene and looked the objects up.
    MainUIController* menu = nullptr;
    MissionSelectionUI* screen = nullptr;

    MissionSelectionUITest() {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        kits::RegisterKitTypes();
        game::RegisterGameTypes();
    }
    static engine::EngineConfig Config() {
        engine::EngineConfig c;
        c.contentDir = std::string(FPS_TEST_FIXTURES) + "/../../content";
        return c;
    }

    // The services, the stored unlock index of the campaign, then the menu on mission selection.
    void Enter(int campaignUnlocked = 0, const std::string& mission = "Mission_1") {
        engine::Instantiate(engine::Resources::Load("pluginMangers"));
        Step(1);
        // The key is fixed, so campaignUnlocked sets the campaign's index even when another
        // mission is passed. The index counts from zero: 0 opens one level, 3 opens four.
        PlayerPrefs::SetInt("Mission_1", campaignUnlocked);
        MissionManager* catalogue = MissionManager::Instance();
        // Mission and menu name have to be in place before LoadNow(), or the menu would not open
        // on this screen with this mission.
        catalogue->SetSelectedMission(mission);
        catalogue->CurrentMenu = "MissionSelection";
        engine.services().scenes.LoadNow("MainMenuUI");
        Step(2);
        menu = engine::FindObjectOfType<MainUIController>();
        screen = engine::FindObjectOfType<MissionSelectionUI>();
        ASSERT_NE(screen, nullptr);
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) engine.Frame(kFrame);
    }
    // Rounds down and adds a frame, so the time run does not fall short: 0.3 s is 18 frames, run
    // as 19, or as 18 if the division lands just below 18.
    void Seconds(double s) { Step(static_cast<int>(s / kFrame) + 1); }
    static int Selected() { return MissionManager::Instance()->SelectedLevel; }

    engine::Button* LevelButton(int i) const { return screen->SelectionButtons.at(static_cast<size_t>(i)).get(); }
    // An image without a sprite gives "(none)", so a comparison fails with a readable name instead
    // of dereferencing null.
    std::string Background(int i) const {
        auto* img = LevelButton(i)->gameObject().GetComponent<engine::Image>();
        return img->sprite() ? img->sprite()->name() : "(none)";
    }
    // Takes the button's first child as its caption and reads that child's own active flag.
    bool CaptionShown(int i) const { return LevelButton(i)->gameObject().transform().GetChild(0)->gameObject().activeSelf(); }
};

TEST_F(MissionSelectionUITest, FreshInstallOffersOnlyTheFirstLevelAndTheArrowsDoNothing) {
    Enter();
    EXPECT_EQ(screen->Mission, "Mission_1");
    EXPECT_EQ(screen->TotalLevels, 12);
    EXPECT_EQ(screen->UnLockedLevels, 0);
    EXPECT_EQ(Background(0), "LevelSelected");
    EXPECT_TRUE(LevelButton(0)->interactable());
    for (int i = 1; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(LevelButton(i)->interactable());
        EXPECT_EQ(Background(i), "LevelLocked");
        EXPECT_FALSE(CaptionShown(i));
    }
    EXPECT_EQ(screen->LevelNoText->text(), "1");
    EXPECT_EQ(screen->CashText->text(), "500");
    // Level 0 is both the lowest level and the highest one unlocked, so neither arrow has anywhere
    // to go.
    screen->SelectNextLevel();
    EXPECT_EQ(Selected(), 0);
    screen->SelectPreLevel();
    EXPECT_EQ(Selected(), 0);
}

TEST_F(MissionSelectionUITest, UnlockIndexThreeOpensFourLevelsAndNextStopsAtTheFourth) {
    Enter(3);
    // Nothing has been chosen yet: the screen itself starts on the highest unlocked level.
    EXPECT_EQ(Selected(), 3);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(LevelButton(i)->interactable(), i <= 3);
        EXPECT_EQ(CaptionShown(i), i <= 3);
        // Three states in one check: index 3 is selected, 0 to 2 are open, 4 to 11 are locked.
        EXPECT_EQ(Background(i), i == 3 ? "LevelSelected" : i < 3 ? "LevelOpen" : "LevelLocked");
    }
    screen->SelectNextLevel();
    EXPECT_EQ(Selected(), 3);
    // The label counts from one, so index 3 reads "4".
    EXPECT_EQ(screen->LevelNoText->text(), "4");

    screen->SelectPreLevel();
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(screen->LevelNoText->text(), "3");
    // The rewards checked for the campaign rise by 200 a level: 500, 700 and 900 for indices 0, 1
    // and 2.
    EXPECT_EQ(screen->CashText->text(), "900");
    EXPECT_EQ(Background(2), "LevelSelected");
    // The level just left goes back to the open sprite, not the locked one.
    EXPECT_EQ(Background(3), "LevelOpen");
    screen->SelectNextLevel();
    EXPECT_EQ(Selected(), 3);

    // A locked button cannot be pressed; an open one selects its level.
    LevelButton(7)->Press();
    EXPECT_EQ(Selected(), 3);
    LevelButton(1)->Press();
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(screen->CashText->text(), "700");
}

TEST_F(MissionSelectionUITest, BonusMissionArrowsDoNothingButItsLevelButtonsWork) {
    Enter();
    // Stored under the mission's own name, and before SelectedMission(), which picks the starting
    // level from it.
    PlayerPrefs::SetInt("Bonus Mission", 2);
    screen->SelectedMission("Bonus Mission");
    EXPECT_EQ(screen->Mission, "Bonus Mission");
    EXPECT_EQ(screen->TotalLevels, 3);
    EXPECT_EQ(Selected(), 2);
    // Index 2 is the last of three levels, so there is room to go back, and from index 0 further
    // down there is room to go forward. Staying put therefore shows that the arrows are off for
    // this mission, not that they met an end.
    screen->SelectPreLevel();
    EXPECT_EQ(Selected(), 2);
    LevelButton(0)->Press();
    EXPECT_EQ(Selected(), 0);
    screen->SelectNextLevel();
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(screen->CashText->text(), "1500");
    // Buttons past the mission's last level are put away.
    EXPECT_TRUE(LevelButton(2)->gameObject().activeSelf());
    EXPECT_FALSE(LevelButton(3)->gameObject().activeSelf());
}

TEST_F(MissionSelectionUITest, TheObjectiveIsTypedOutAndSwitchingMissionRestartsItFromEmpty) {
    Enter();
    // The expected text comes from the MissionManager, so rewording an objective in the content
    // does not break the test.
    const std::string campaign = MissionManager::Instance()->GetCurrentObjective("Mission_1", 0);
    EXPECT_EQ(screen->ObjectiveString, campaign);
    Seconds(0.3);
    const std::string partial = screen->MSG->text();
    EXPECT_FALSE(partial.empty());
    // At 0.05 s a character, the pace assumed by the long wait below, 0.3 s types about six
    // characters.
    EXPECT_LT(partial.size(), campaign.size());
    // rfind() from position 0 can match at the start alone, which makes this a "starts with"
    // check.
    EXPECT_EQ(campaign.rfind(partial, 0), 0u);

    screen->SelectedMission("Mission_2");
    // No frame has run since the switch, so the call itself must clear the text.
    EXPECT_EQ(screen->MSG->text(), "");
    const std::string match = MissionManager::Instance()->GetCurrentObjective("Mission_2", 0);
    EXPECT_EQ(screen->ObjectiveString, match);
    Seconds(0.05 + 0.1);
    // If the old mission's typing were still running, its characters would mix with these and
    // break the prefix.
    EXPECT_EQ(match.rfind(screen->MSG->text(), 0), 0u);  // the new text from its start
    // 0.05 s for each character plus a second to spare: 40 characters would get 3 s.
    Seconds(static_cast<double>(match.size()) * 0.05 + 1.0);
    EXPECT_EQ(screen->MSG->text(), match);
    EXPECT_FALSE(screen->isTyping());
}

TEST_F(MissionSelectionUITest, TheScrollerShowsThePageOfTheSelectedLevelWhenTheScreenOpens) {
    Enter(5);
    auto* pages = screen->levelPages.get();
    ASSERT_NE(pages, nullptr);
    Seconds(0.5);
    EXPECT_EQ(pages->CurrentPage(), 1);  // level 6 (index 5) sits on the second page of four

    // The level is changed behind the screen's back while another menu is open, so the new page
    // has to come from reopening. Index 2 lies on the first page, 2 / 4 = 0.
    menu->OpenMenu("MainMenu");
    MissionManager::Instance()->SelectedLevel = 2;
    menu->OpenMenu("MissionSelection");
    Seconds(0.5);
    EXPECT_EQ(pages->CurrentPage(), 0);
}

} // namespace
