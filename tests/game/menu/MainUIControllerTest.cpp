// The main menu controller on the shipped "MainMenuUI" scene, with the services of the
// first scene: screens by name, the history and the back button, the difficulty
// boxes, the cash labels, the switches, the free-cash offer, the rate-us reminder and
// the mission load behind the loading screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Resources.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "engine/assets/Sprite.h"
#include "game/GameTypes.h"
#include "kits/KitTypes.h"
#include "game/campaign/MissionManager.h"
#include "game/menu/GenericPopUp.h"
#include "game/menu/MainUIController.h"
#include "game/shell/PrefKeys.h"
#include "tests/support/TestFiles.h"

using engine::GameObject;
using engine::PlayerPrefs;
using game::MainUIController;
using game::MissionManager;
namespace Keys = game::PrefKeys;

namespace {

constexpr double kFrame = 1.0 / 60;
// In two's complement -257 is ~256: all bits set but the one worth 256. The main screen uses -1,
// which has all bits set, so the two masks differ in a single layer.
constexpr int kEnvLayerMask = -257;

// Gives a vector that compares directly with LastVisitScreens. The parentheses of the call also
// keep the commas of the list from splitting the arguments of EXPECT_EQ.
std::vector<std::string> Names(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }

struct MainUIControllerTest : ::testing::Test {
    // Must stay declared before the engine: members are initialised in order, and Config reads
    // this path while the engine is being constructed. It is also destroyed after the engine,
    // which has its trace file in there.
    test::TempDir dir{"fps_menu_controller"};
    engine::Engine engine{Config()};
    MainUIController* menu = nullptr;

    MainUIControllerTest() {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        kits::RegisterKitTypes();
        game::RegisterGameTypes();
    }

    // Runs as part of initialising the engine member, so it may use dir but nothing declared after
    // it.
    engine::EngineConfig Config() {
        engine::EngineConfig c;
        c.contentDir = std::string(FPS_TEST_FIXTURES) + "/../../content";
        c.tracePath = (dir.path / "trace.jsonl").string();
        return c;
    }

    // The services as the first scene makes them, then the menu scene, entered on `menuName`.
    void Enter(const std::string& menuName = "MainMenu") {
        // The order matters. The prefab brings the MissionManager, a frame lets it set its
        // Instance, and CurrentMenu must be stored before the scene loads because the menu picks
        // its first screen from it. A failed ASSERT leaves only this method, not the calling test.
        engine::Instantiate(engine::Resources::Load("pluginMangers"));
        Step(1);
        ASSERT_NE(MissionManager::Instance(), nullptr);
        MissionManager::Instance()->CurrentMenu = menuName;
        engine.services().scenes.LoadNow("MainMenuUI");
        Step(2);
        menu = engine::FindObjectOfType<MainUIController>();
        ASSERT_NE(menu, nullptr);
    }

    void Step(int frames) {
        for (int i = 0; i < frames; ++i) engine.Frame(kFrame);
    }
    // The division is cut to a whole number and one frame is added, so the time asked for is
    // always reached. Seconds(2.5) runs about 151 frames.
    void Seconds(double s) { Step(static_cast<int>(s / kFrame) + 1); }

    // The object at a path from the canvas, shown or not.
    static GameObject* At(const char* path) {
        // Only the canvas is searched for globally; the rest is walked through its transform,
        // which also reaches hidden children. The path must begin with "Canvas/", as that many
        // characters are cut off: "Canvas/BackButton" becomes "BackButton".
        GameObject* canvas = GameObject::Find("Canvas");
        const std::string rest = std::string(path).substr(std::string("Canvas/").size());
        engine::Transform* t = canvas ? canvas->transform().Find(rest) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
    // Active in the hierarchy, so an object under a hidden parent is not shown. A path that leads
    // nowhere also gives false.
    static bool Shown(const char* path) {
        GameObject* go = At(path);
        return go && go->activeInHierarchy();
    }
    // Which of the five screens are shown, as a string of 0 and 1.
    static std::string Screens() {
        // The digits follow the order of the names below, so "01000" means ModeSelection alone.
        std::string s;
        for (const char* name : {"MainMenu", "ModeSelection", "MissionSelection", "WeaponSelection", "CashStore"})
            s += Shown((std::string("Canvas/Screens/") + name).c_str()) ? '1' : '0';
        return s;
    }
    // The placeholder makes a wrong path or an absent Text fail as a readable comparison instead
    // of a null access.
    static std::string Text(const char* path) {
        GameObject* go = At(path);
        auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : "(missing)";
    }
    // "(none)" covers a missing object, a missing Image and an Image without a sprite alike.
    static std::string SpriteOf(const char* path) {
        GameObject* go = At(path);
        auto* img = go ? go->GetComponent<engine::Image>() : nullptr;
        return img && img->sprite() ? img->sprite()->name() : "(none)";
    }
    // Counts the click sounds in the trace file since the engine started, so tests compare the
    // number before and after an action. Entries without the keys read as empty strings and add 0.
    int Clicks() const {
        int n = 0;
        for (const auto& e : test::ReadJsonLines(dir.path / "trace.jsonl"))
            n += e.value("event", "") == "sound" && e.value("clip", "") == "click";
        return n;
    }
    // The same running count for loads of one scene, which tells one load from two where the
    // active scene name could not.
    int SceneLoads(const std::string& scene) const {
        int n = 0;
        for (const auto& e : test::ReadJsonLines(dir.path / "trace.jsonl"))
            n += e.value("event", "") == "scene_load" && e.value("scene", "") == scene;
        return n;
    }
    // The ASSERT returns from this helper only, so a test carries on after a missing button, with
    // the failure recorded.
    static void Press(const char* path) {
        GameObject* go = GameObject::Find(path);
        ASSERT_NE(go, nullptr) << path;
        go->GetComponent<engine::Button>()->Press();
    }
    // Static, so it goes through the current engine instead of the member. The pointers are good
    // only until a pop-up closes; call it again after that.
    static std::vector<game::GenericPopUp*> PopUps() {
        std::vector<game::GenericPopUp*> all;
        engine::Engine::Current().FindObjectsOfType(all);
        return all;
    }
};

TEST_F(MainUIControllerTest, EntersOnTheMainScreenWithTheBackButtonHidden) {
    Enter();
    EXPECT_EQ(Screens(), "10000");
    EXPECT_EQ(menu->LastVisitScreens, Names({"MainMenu"}));
    EXPECT_FALSE(Shown("Canvas/BackButton"));
    EXPECT_TRUE(Shown("Canvas/TopBars/TopBar0"));
    EXPECT_FALSE(Shown("Canvas/TopBars/TopBar1"));
    EXPECT_EQ(menu->mainCamera->cullingMask, -1);
}

TEST_F(MainUIControllerTest, OpeningTheScreenOpenedLastDoesNothingNotEvenTheClick) {
    Enter();
    menu->OpenMenu("ModeSelection");
    Step(1);
    const int clicks = Clicks();
    // Makes sure that opening a screen clicks at all. Otherwise the equality below would also hold
    // with no sound ever traced.
    EXPECT_GT(clicks, 0);
    menu->OpenMenu("ModeSelection");
    Step(1);
    EXPECT_EQ(Clicks(), clicks);
    EXPECT_EQ(menu->LastVisitScreens, Names({"MainMenu", "ModeSelection"}));
}

TEST_F(MainUIControllerTest, EnteringOnMissionSelectionSeedsTheHistoryAndBackWalksUpToTheMainScreen) {
    Enter("MissionSelection");
    EXPECT_EQ(Screens(), "00100");
    // The two screens above MissionSelection are put in the history although they were never
    // opened, so that back has somewhere to go.
    EXPECT_EQ(menu->LastVisitScreens, Names({"MainMenu", "ModeSelection", "MissionSelection"}));
    EXPECT_TRUE(Shown("Canvas/BackButton"));
    EXPECT_EQ(menu->mainCamera->cullingMask, kEnvLayerMask);

    // Each press drops the last name and opens the one before it. The button hides itself again
    // only when MainMenu is the sole entry.
    Press("Canvas/BackButton");
    EXPECT_EQ(Screens(), "01000");
    EXPECT_EQ(menu->LastVisitScreens, Names({"MainMenu", "ModeSelection"}));
    EXPECT_TRUE(Shown("Canvas/TopBars/TopBar1"));
    EXPECT_TRUE(Shown("Canvas/BackButton"));

    Press("Canvas/BackButton");
    EXPECT_EQ(Screens(), "10000");
    EXPECT_EQ(menu->LastVisitScreens, Names({"MainMenu"}));
    EXPECT_FALSE(Shown("Canvas/BackButton"));
    EXPECT_EQ(menu->mainCamera->cullingMask, -1);
}

TEST_F(MainUIControllerTest, BackWithAHistoryOfOneClosesTheQuitPanelOnTheMainScreen) {
    Enter();
    // The quit panel is opened by name like a screen but does not enter the history, which is why
    // the list still holds one name when back is pressed.
    menu->OpenMenu("QuitGamePanel");
    EXPECT_TRUE(Shown("Canvas/ExitPanel"));
    menu->BackButtonPressed();
    EXPECT_FALSE(Shown("Canvas/ExitPanel"));
    EXPECT_EQ(Screens(), "10000");
    EXPECT_EQ(menu->LastVisitScreens, Names({"MainMenu"}));
}

TEST_F(MainUIControllerTest, WeaponSelectionFirstKeepsAHistoryOfOneAndBackOpensTheMainScreen) {
    Enter("WeaponSelection");
    EXPECT_EQ(Screens(), "00010");
    // Unlike MissionSelection, this entry does not put MainMenu in front of itself.
    EXPECT_EQ(menu->LastVisitScreens, Names({"WeaponSelection"}));
    // This screen switches the canvas to camera rendering, and returning to the main screen has to
    // restore the overlay mode.
    EXPECT_EQ(menu->mainCanvas->renderMode(), engine::Canvas::kScreenSpaceCamera);
    EXPECT_TRUE(Shown("Canvas/TopBars/TopBar3"));
    // With a single entry that is not the main screen there is no earlier name to return to, so
    // back opens MainMenu, which replaces the list.
    menu->BackButtonPressed();
    EXPECT_EQ(Screens(), "10000");
    EXPECT_EQ(menu->LastVisitScreens, Names({"MainMenu"}));
    EXPECT_EQ(menu->mainCanvas->renderMode(), engine::Canvas::kScreenSpaceOverlay);
}

TEST_F(MainUIControllerTest, TheHistoryHoldsEachScreenOnceAndTheMainScreenResetsIt) {
    Enter();
    // The second ModeSelection and the second MissionSelection are already listed, so they are
    // shown without being added or moved. CashStore therefore stays last although MissionSelection
    // is the screen in view.
    for (const char* name : {"ModeSelection", "MissionSelection", "ModeSelection", "CashStore", "MissionSelection"})
        menu->OpenMenu(name);
    EXPECT_EQ(menu->LastVisitScreens, Names({"MainMenu", "ModeSelection", "MissionSelection", "CashStore"}));
    EXPECT_EQ(Screens(), "00100");
    // Back goes to the name before the last in the list, not to the screen seen before.
    menu->BackButtonPressed();
    // The name before CashStore is MissionSelection, which is already in view, so the first press
    // changes nothing visible. The second one reaches ModeSelection.
    EXPECT_EQ(Screens(), "00100");
    menu->BackButtonPressed();
    EXPECT_EQ(Screens(), "01000");
    menu->OpenMenu("MainMenu");
    EXPECT_EQ(menu->LastVisitScreens, Names({"MainMenu"}));
}

TEST_F(MainUIControllerTest, FirstVisitOfModeSelectionStoresEasyAndTheBoxesFollowTheStoredDifficulty) {
    Enter();
    // The default is written only when nothing is stored yet, so the test depends on starting
    // without this key.
    ASSERT_FALSE(PlayerPrefs::HasKey(Keys::DifficultyLevel));
    menu->OpenMenu("ModeSelection");
    EXPECT_EQ(PlayerPrefs::GetString(Keys::DifficultyLevel), "Easy");
    const char* boxes[] = {"Canvas/Screens/ModeSelection/Deathmatch/Easy", "Canvas/Screens/ModeSelection/Deathmatch/Medium",
                           "Canvas/Screens/ModeSelection/Deathmatch/Hard"};
    EXPECT_EQ(SpriteOf(boxes[0]), "BoxChecked");
    EXPECT_EQ(SpriteOf(boxes[1]), "BoxUnchecked");

    // Choosing a box stores its name and also unchecks the one chosen before.
    Press(boxes[2]);
    EXPECT_EQ(PlayerPrefs::GetString(Keys::DifficultyLevel), "Hard");
    EXPECT_EQ(SpriteOf(boxes[0]), "BoxUnchecked");
    EXPECT_EQ(SpriteOf(boxes[2]), "BoxChecked");

    // Any string is stored; an unknown one leaves the boxes as they were, with the click.
    const int clicks = Clicks();
    menu->ModeDifficulty("Insane");
    Step(1);
    EXPECT_EQ(PlayerPrefs::GetString(Keys::DifficultyLevel), "Insane");
    EXPECT_EQ(SpriteOf(boxes[2]), "BoxChecked");
    EXPECT_EQ(Clicks(), clicks + 1);
}

TEST_F(MainUIControllerTest, CashLabelsShowTheWalletWithAndWithoutThePrefix) {
    Enter();
    PlayerPrefs::SetInt(Keys::TotalCoins, 1234);
    PlayerPrefs::SetInt(Keys::TotalXP, 77);
    // The scene is loaded again so that its labels are filled from the values just stored. The old
    // controller went with the old scene, so menu has to be looked up anew before it is used.
    engine.services().scenes.LoadNow("MainMenuUI");
    Step(2);
    menu = engine::FindObjectOfType<MainUIController>();
    EXPECT_EQ(Text("Canvas/Screens/MainMenu/XP"), "77");
    for (const char* bar : {"Canvas/TopBars/TopBar0/Cash", "Canvas/TopBars/TopBar3/Cash"})
        EXPECT_EQ(Text(bar), "TOTAL CASH: 1234") << bar;
    // Writing the store does not touch the labels; updateTotalCoinsText has to be called to bring
    // them up to date.
    PlayerPrefs::SetInt(Keys::TotalCoins, 50);
    menu->updateTotalCoinsText();
    EXPECT_EQ(Text("Canvas/TopBars/TopBar1/Cash"), "TOTAL CASH: 50");
    // This label shows the bare number, while those on the top bars carry the prefix.
    EXPECT_EQ(menu->TotalCoins->text(), "50");
}

TEST_F(MainUIControllerTest, MusicAndSoundSwitchesFlipTheStoreAndTheirPictures) {
    Enter();
    // With nothing stored yet both switches show on. The stored values run the other way from what
    // one might expect: 0 is on and 1 is off.
    EXPECT_EQ(SpriteOf("Canvas/SettingsPanel/Frame/MusicSwitch"), "MusicOn");
    EXPECT_EQ(SpriteOf("Canvas/SettingsPanel/Frame/SoundSwitch"), "SoundOn");
    menu->OpenMenu("Settings");
    EXPECT_TRUE(Shown("Canvas/SettingsPanel"));
    Press("Canvas/SettingsPanel/Frame/MusicSwitch");
    Press("Canvas/SettingsPanel/Frame/SoundSwitch");
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::Music), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::Sound), 1);
    EXPECT_EQ(SpriteOf("Canvas/SettingsPanel/Frame/MusicSwitch"), "MusicOff");
    EXPECT_EQ(SpriteOf("Canvas/SettingsPanel/Frame/SoundSwitch"), "SoundOff");
    // A second press goes back to 0 instead of counting on to 2.
    Press("Canvas/SettingsPanel/Frame/MusicSwitch");
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::Music), 0);
    EXPECT_EQ(SpriteOf("Canvas/SettingsPanel/Frame/MusicSwitch"), "MusicOn");
    Press("Canvas/SettingsPanel/Frame/CloseButton");
    EXPECT_FALSE(Shown("Canvas/SettingsPanel"));
}

TEST_F(MainUIControllerTest, SettingsPanelSetsGraphicsAndLookSensitivity) {
    Enter();
    menu->OpenMenu("Settings");
    Press("Canvas/SettingsPanel/Frame/Low");
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::GraphicQualityLevel), 0);
    EXPECT_TRUE(Shown("Canvas/SettingsPanel/Frame/Low/Tick"));
    // The ticks exclude each other, so choosing High has to clear the one on Low.
    Press("Canvas/SettingsPanel/Frame/High");
    EXPECT_FALSE(Shown("Canvas/SettingsPanel/Frame/Low/Tick"));
    EXPECT_TRUE(Shown("Canvas/SettingsPanel/Frame/High/Tick"));
    auto* slider = At("Canvas/SettingsPanel/Frame/Sensitivity")->GetComponent<engine::Slider>();
    ASSERT_NE(slider, nullptr);
    // Setting the slider is enough to store the value; there is no separate step to confirm it.
    slider->SetValue(3.0f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(Keys::Sensitivity), 3.0f);
}

TEST_F(MainUIControllerTest, FreeCashOfferWithoutAVideoShowsTheFailedPanel) {
    Enter();
    // The button only opens the offer. Nothing is asked for until the pop-up's own action runs.
    Press("Canvas/Screens/MainMenu/FreeCashButton");
    std::vector<game::GenericPopUp*> popUps = PopUps();
    ASSERT_EQ(popUps.size(), 1u);
    EXPECT_EQ(popUps[0]->popUpTitleText->text(), "FREE CASH");
    EXPECT_EQ(popUps[0]->MsgText->text(), "WATCH VIDEO AD TO GET 500 FREE CASH");
    EXPECT_EQ(popUps[0]->ButtonAction, "FreeCash");
    popUps[0]->PopUpAction();  // no ad orchestrator: no video starts
    Step(1);
    EXPECT_TRUE(PopUps().empty());
    // The pop-up closes in either case, so the outcome is told by which of the two contents of
    // this panel is visible.
    EXPECT_TRUE(Shown("Canvas/FreeCashPanel/Frame/Failed"));
    EXPECT_FALSE(Shown("Canvas/FreeCashPanel/Frame/Complete"));
    Press("Canvas/FreeCashPanel/Frame/OkButton");
    EXPECT_FALSE(Shown("Canvas/FreeCashPanel"));

    // A completed video reported by the orchestrator: the success content and fresh labels.
    PlayerPrefs::SetInt(Keys::TotalCoins, 500);
    // Called directly, as no orchestrator exists in this test. The wallet was changed just before,
    // so the label can read 500 only if this call refreshes it too.
    menu->ShowRewardSecuessPopUp();
    EXPECT_TRUE(Shown("Canvas/FreeCashPanel/Frame/Complete"));
    EXPECT_FALSE(Shown("Canvas/FreeCashPanel/Frame/Failed"));
    EXPECT_EQ(Text("Canvas/TopBars/TopBar0/Cash"), "TOTAL CASH: 500");
}

TEST_F(MainUIControllerTest, RateUsReminderShowsWhenTheCountdownIsUsedUpAndResetsItToFourOrFive) {
    // The counter is static and is read when the menu starts, so it has to be set before Enter. At
    // 1 there is no reminder and the value stays as it is.
    MissionManager::showRateUsPupRandomly = 1;
    Enter();
    EXPECT_TRUE(PopUps().empty());
    EXPECT_EQ(MissionManager::showRateUsPupRandomly.get(), 1);

    // At 0 the next start of the menu shows the reminder and sets a new countdown.
    MissionManager::showRateUsPupRandomly = 0;
    engine.services().scenes.LoadNow("MainMenuUI");
    Step(2);
    std::vector<game::GenericPopUp*> popUps = PopUps();
    ASSERT_EQ(popUps.size(), 1u);
    EXPECT_EQ(popUps[0]->popUpTitleText->text(), "RATE US");
    EXPECT_EQ(popUps[0]->MsgText->text(), "Rate us 5- Stars to help make our game even more awesome. Thanks!");
    EXPECT_EQ(popUps[0]->ButtonAction, "RATEUS");
    EXPECT_TRUE(popUps[0]->ExitButton->activeSelf());
    const int countdown = MissionManager::showRateUsPupRandomly.get();
    // The new value is picked at random, so both results are accepted.
    EXPECT_TRUE(countdown == 4 || countdown == 5) << countdown;
}

TEST_F(MainUIControllerTest, StartGameTwiceLoadsTheSelectedLevelOnceBehindTheLoadingScreen) {
    Enter("MissionSelection");
    // Read after Enter, so that only the effect of StartGame is measured.
    const int countdown = MissionManager::showRateUsPupRandomly.get();
    menu->OpenMenu("StartGame");
    // Repeated with no frame in between, like a double tap. It must be ignored: the countdown
    // drops by one rather than two, and the trace later shows a single load.
    menu->OpenMenu("StartGame");
    EXPECT_EQ(Screens(), "00000");
    EXPECT_TRUE(Shown("Canvas/Loading"));
    EXPECT_EQ(MissionManager::showRateUsPupRandomly.get(), countdown - 1);
    // At most 115 frames, or about 1.92 s, which is still under the 2 s wait.
    Seconds(1.9);
    EXPECT_EQ(SceneLoads("Level_1"), 0);  // 2 s of game time pass first
    // Brings the total to nearly 4 s, long enough for a second load to show up as well if one had
    // been queued.
    Seconds(2.0);
    EXPECT_EQ(SceneLoads("Level_1"), 1);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Level_1");
}

TEST_F(MainUIControllerTest, ALevelWhoseSceneIsMissingLeavesTheMenuUsableWithAPopUp) {
    Enter("MissionSelection");
    // Changes the mission data held by the running manager, so it must come after Enter has
    // created it.
    MissionManager::Instance()->TotalMissions[0].SceneName[0] = "NoSuchLevel";
    Press("Canvas/Screens/MissionSelection/Info/StartButton");
    // Longer than the 2 s wait, so the failed load has already happened when the state is checked.
    Seconds(2.5);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenuUI");
    // The loading screen is taken down and the screen that started the mission comes back, which
    // keeps its start button usable.
    EXPECT_FALSE(Shown("Canvas/Loading"));
    EXPECT_EQ(Screens(), "00100");
    std::vector<game::GenericPopUp*> popUps = PopUps();
    ASSERT_EQ(popUps.size(), 1u);
    EXPECT_EQ(popUps[0]->popUpTitleText->text(), "LEVEL NOT AVAILABLE");
    // The player can pick another level and start again.
    MissionManager::Instance()->TotalMissions[0].SceneName[0] = "Level_1";
    // Runs the pop-up's action to dismiss it before the second attempt.
    popUps[0]->PopUpAction();
    Press("Canvas/Screens/MissionSelection/Info/StartButton");
    Seconds(2.5);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Level_1");
}

TEST_F(MainUIControllerTest, UnknownMenuNamesOnlyClick) {
    Enter();
    const int clicks = Clicks();
    // The click sounds even though no screen has this name, while the shown screen and the history
    // are left alone.
    menu->OpenMenu("Nowhere");
    Step(1);
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_EQ(Screens(), "10000");
    EXPECT_EQ(menu->LastVisitScreens, Names({"MainMenu"}));
}

} // namespace
