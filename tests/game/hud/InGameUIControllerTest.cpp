/*
 * Drives the in-game HUD through its public calls and checks what the player would see, together
 * with the state behind it: time scale, preferences, inventory and scene loads. A test builds the
 * play scene, runs frames by hand and reads children of the HUD canvas by path through Shown and
 * Label. Several tests set the time scale to 0 to tell real time from game time, as frames still
 * run then but the game clock stands still. Preferences and the inventory outlast a Rebuild, so
 * one test can try several stored values, provided they are set before the scene is built. The
 * trace file shows the order and number of writes and loads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/hud/BaseUI.h"
#include "game/menu/PopUpHooks.h"
#include "game/shell/PrefKeys.h"
#include "tests/game/hud/HudTestSupport.h"

using engine::PlayerPrefs;
using game::BaseUI;
namespace Keys = game::PrefKeys;

namespace {

// Each test gets its own engine and folder from HudScene, but no scene until it calls Build.
// Before that hud is null, which the looping tests use to choose between Build and Rebuild.
struct InGameUIControllerTest : ::testing::Test, hudtest::HudScene {
    // Values a preference key was given, in order, from the trace.
    std::vector<std::string> Writes(const std::string& key) const {
        std::vector<std::string> out;
        // Keeps the order of the trace, so a test can check the sequence of values and not just
        // the last one. An event without a value field adds an empty string.
        for (const auto& e : Events("pref"))
            if (e.value("key", "") == key) out.push_back(e.value("value", ""));
        return out;
    }
    // Passes over children already marked for destruction, as those can still hang below the
    // canvas although the panel is closed.
    int PanelsNamed(const std::string& name) const {
        int n = 0;
        for (engine::Transform* child : hud->gameObject().transform().children())
            if (child->gameObject().name() == name && !child->gameObject().IsDestroying()) ++n;
        return n;
    }
};

// --- Objective -------------------------------------------------------------------------

TEST_F(InGameUIControllerTest, ObjectiveTypesOneCharacterPer40MsOfRealTimeEvenWhilePaused) {
    Build(0);  // "Kill 3."
    EXPECT_TRUE(Shown("Objective"));
    EXPECT_FALSE(Shown("Objective/Play"));
    engine::Time::SetTimeScale(0.0f);

    // Collects each change of the label once. Frames of 20 ms are half the 40 ms typing interval,
    // so no character can slip by between two samples. Thirty frames cover 600 ms, more than the
    // 280 ms that seven characters take.
    std::vector<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        engine->Frame(0.02);
        if (seen.empty() || seen.back() != Label("Objective/Text")) seen.push_back(Label("Objective/Text"));
    }
    const std::vector<std::string> typed{"", "K", "Ki", "Kil", "Kill", "Kill ", "Kill 3", "Kill 3."};
    EXPECT_EQ(seen, typed);
    EXPECT_TRUE(Shown("Objective/Play"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);  // typing never starts the game
}

TEST_F(InGameUIControllerTest, EmptyObjectiveShowsTheStartButtonAfterOneWait) {
    Build(1);  // no objective text
    EXPECT_FALSE(Shown("Objective/Play"));
    // 30 ms is still inside the single 40 ms wait; the next frame makes it 50 ms and the button
    // appears, although nothing was typed.
    engine->Frame(0.03);
    EXPECT_FALSE(Shown("Objective/Play"));
    engine->Frame(0.02);
    EXPECT_TRUE(Shown("Objective/Play"));
    EXPECT_EQ(Label("Objective/Text"), "");
}

TEST_F(InGameUIControllerTest, TapToPlayHidesTheObjectiveStartsTheFirstWaveAndRunsTime) {
    Build(0);
    Advance(0.5);
    engine::Time::SetTimeScale(0.0f);
    engine::GameObject* wave = engine::GameObject::Find("Mission_1/Wave");
    ASSERT_EQ(wave, nullptr);  // inactive until play starts

    hud->TAPTOPlay();
    EXPECT_FALSE(Shown("Objective"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_NE(engine::GameObject::Find("Mission_1/Wave"), nullptr);
}

// --- Pause -----------------------------------------------------------------------------

TEST_F(InGameUIControllerTest, EarlyPauseOpensTwoSecondsAfterTheFirstPressAndLaterPressesWait) {
    Build(0);
    Advance(0.5);
    hud->pauseClicked();
    // The second press falls 1 s after the first and about 1.5 s into the scene, so both count as
    // early. The panel's time must follow from the first press alone: closed 1.95 s after it, open
    // at 2.05 s.
    Advance(1.0);
    hud->pauseClicked();  // within the first 3 s: nothing more
    EXPECT_EQ(PanelsNamed("PausePanel"), 0);
    Advance(0.95);            // 1.95 s after the first press
    EXPECT_EQ(PanelsNamed("PausePanel"), 0);
    Advance(0.1);
    EXPECT_EQ(PanelsNamed("PausePanel"), 1);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_FALSE(kitCanvas->activeSelf());
    Advance(3.0);             // the second press never opens another one
    EXPECT_EQ(PanelsNamed("PausePanel"), 1);
}

TEST_F(InGameUIControllerTest, AfterThreeSecondsAPauseOpensAtOnceAndResumeCloses) {
    Build(0);
    // Just past the 3 s during which a press is held back.
    Advance(3.05);
    hud->pauseClicked();
    ASSERT_EQ(PanelsNamed("PausePanel"), 1);
    EXPECT_EQ(hud->CurrentPanel()->name(), "PausePanel");
    hud->pauseClicked();  // a panel is up: no second one
    EXPECT_EQ(PanelsNamed("PausePanel"), 1);

    hud->CurrentPanel()->GetComponent<BaseUI>()->Resume();
    engine->Frame(1.0 / 60);
    EXPECT_EQ(PanelsNamed("PausePanel"), 0);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    // Resume undoes what pausing did: the panel goes, time runs again and the kit's canvas comes
    // back.
    EXPECT_TRUE(kitCanvas->activeSelf());
}

TEST_F(InGameUIControllerTest, SettleTimerCountsGameTimeOnly) {
    Build(0);
    engine::Time::SetTimeScale(0.0f);
    // 300 frames pass in real time, but at scale 0 they add nothing to the 3 s. The press is
    // therefore still an early one and opens its panel 2 s after the world starts moving.
    Advance(5.0);
    hud->pauseClicked();  // the world never ran: still an early press
    EXPECT_EQ(PanelsNamed("PausePanel"), 0);
    engine::Time::SetTimeScale(1.0f);
    Advance(2.05);
    EXPECT_EQ(PanelsNamed("PausePanel"), 1);
}

// --- Auto-fire, armour -----------------------------------------------------------------

TEST_F(InGameUIControllerTest, AutoFireToggledTwiceRestoresTheIndicatorAndWritesBothValues) {
    for (float stored : {0.0f, 1.0f}) {
        SCOPED_TRACE(stored);
        // Stored before the scene is built, because the HUD and the controller take the setting
        // over at start-up.
        PlayerPrefs::SetFloat(Keys::IsAutoFireOn, stored);
        if (hud) Rebuild(0);
        else Build(0);
        engine->Frame(1.0 / 60);
        const bool on = stored == 1.0f;
        ASSERT_EQ(controller->isAutoFire, on);
        EXPECT_EQ(Shown("AutoFireOn"), on);
        EXPECT_EQ(Shown("AutoFireOff"), !on);
        // The trace already holds the write made by this test, and in the second round those of
        // the first. Remembering the count lets the check below look at the two toggles alone.
        const size_t before = Writes(Keys::IsAutoFireOn).size();

        hud->IsAutoFire();
        EXPECT_EQ(controller->isAutoFire, !on);
        EXPECT_EQ(Shown("AutoFireOn"), !on);
        EXPECT_EQ(Shown("AutoFireOff"), on);
        hud->IsAutoFire();
        EXPECT_EQ(controller->isAutoFire, on);
        EXPECT_EQ(Shown("AutoFireOn"), on);
        EXPECT_EQ(Shown("AutoFireOff"), !on);

        std::vector<std::string> writes = Writes(Keys::IsAutoFireOn);
        writes.erase(writes.begin(), writes.begin() + static_cast<long>(before));
        // Starting from off the toggles store 1 and then 0, starting from on 0 and then 1. Both
        // writes must be there, since comparing just the final value would miss a toggle that
        // stores nothing.
        EXPECT_EQ(writes, (on ? std::vector<std::string>{"0", "1"} : std::vector<std::string>{"1", "0"}));
    }
}

TEST_F(InGameUIControllerTest, ArmourIsAppliedOnlyFromStockAndOnlyWhenNoneIsWorn) {
    Build(0);
    engine->Frame(1.0 / 60);
    EXPECT_EQ(Label("ArmorCount"), "0");
    // With an empty stock the call must change nothing, neither the flag nor the indicator.
    hud->ApplyArmor();  // none in stock
    EXPECT_FALSE(controller->isArmorActive);
    EXPECT_FALSE(Shown("Armor"));

    inventory().GiveArmor(2);
    hud->ApplyArmor();
    EXPECT_TRUE(controller->isArmorActive);
    EXPECT_TRUE(Shown("Armor"));
    EXPECT_EQ(Label("ArmorCount"), "1");
    // One of the two pieces is used up, and the label has to agree with the inventory.
    EXPECT_EQ(inventory().GetArmorCount(), 1);
    EXPECT_FLOAT_EQ(player->armourPoints, 100.0f);

    // A call while armour is worn must not use up the last piece, so the stock stays at 1.
    hud->ApplyArmor();  // already worn
    EXPECT_EQ(inventory().GetArmorCount(), 1);
    EXPECT_EQ(Label("ArmorCount"), "1");

    controller->DeActivateArmor();
    EXPECT_FALSE(Shown("Armor"));
}

TEST_F(InGameUIControllerTest, ArmourPointsRoundHalvesToEven) {
    Build(0);
    // The ties go to the even neighbour: 12.5 gives 12 but 13.5 gives 14, and 0.5 gives 0 but 1.5
    // gives 2. Rounding halves up would show 13 and 1 instead. 99.4 is no tie and simply goes to
    // 99.
    const std::vector<std::pair<float, std::string>> cases{
        {12.5f, "12"}, {13.5f, "14"}, {0.0f, "0"}, {99.4f, "99"}, {0.5f, "0"}, {1.5f, "2"}};
    for (const auto& [points, shown] : cases) {
        hud->UpdateArmorHealth(points);
        EXPECT_EQ(Label("Armor/Points"), shown) << points;
    }
}

// --- Grenades and the video offer --------------------------------------------------

TEST_F(InGameUIControllerTest, GrenadeButtonAtZeroOpensTheOfferUnlessEverythingIsUnlocked) {
    // holds tells whether the press starts a grenade hold; if not, the video offer must open in
    // its place.
    struct Case {
        int grenades;
        const char* unlockedAll;
        bool holds;
    };
    // The unlock value is compared exactly: "true" lets an empty stock hold a grenade, "True" does
    // not. With 2 grenades in stock the value plays no part.
    const std::vector<Case> cases{{0, "", false}, {0, "True", false}, {0, "true", true}, {2, "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.grenades) + " " + c.unlockedAll);
        PlayerPrefs::SetInt(Keys::TotalGrenades, c.grenades);
        PlayerPrefs::SetString(Keys::UnlockedAll, c.unlockedAll);
        if (hud) Rebuild(0);
        else Build(0);
        Frames(2);
        EXPECT_EQ(Label("Grenades"), std::to_string(c.grenades));
        ASSERT_NE(hud->InputControlComponent(), nullptr);

        hud->GrenadeThrow(true);
        EXPECT_EQ(hud->InputControlComponent()->grenadeHold, c.holds);
        EXPECT_EQ(Shown("Video"), !c.holds);
        // Opening the offer freezes the world. The next round starts at normal speed again because
        // Rebuild sets the scale back to 1.
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), c.holds ? 1.0f : 0.0f);
        if (c.holds) {
            hud->GrenadeThrow(false);
            EXPECT_FALSE(hud->InputControlComponent()->grenadeHold);
        }
    }
}

TEST_F(InGameUIControllerTest, NoVideoAvailableReplacesTheOfferAndTheWorldStaysFrozenUntilResume) {
    Build(0);
    Frames(2);
    hud->OpenGrenadeVideoPanel();
    EXPECT_TRUE(Shown("Video"));
    EXPECT_TRUE(Shown("Video/Offer"));
    EXPECT_FALSE(Shown("Video/None"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);

    hud->WatchVideoToGetGrenade();  // there is no ad orchestrator
    EXPECT_FALSE(Shown("Video/Offer"));
    EXPECT_TRUE(Shown("Video/None"));
    // Two seconds of frames show that the message does not close by itself or let the world run
    // on; that takes the resume call below.
    Advance(2.0);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);

    hud->ResumeGameAfterVideo();
    EXPECT_FALSE(Shown("Video"));
    EXPECT_FALSE(Shown("Video/None"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(InGameUIControllerTest, AStartedVideoLeavesTheOfferAndItsSuccessShowsTheNewCount) {
    Build(0);
    Frames(2);
    std::vector<std::string> asked;
    engine::GameObject* orchestrator = engine::GameObject::Create("Orchestrator");
    // Stands in for the ad side: it notes the reward asked for and answers true, meaning that a
    // video was started. That answer keeps the offer on screen, where a HUD with no hook shows the
    // "None" message.
    game::PopUpHooks::InstallRewardedVideo(orchestrator->AddComponent<engine::Image>(),
                                          [&](const std::string& reward) {
                                              asked.push_back(reward);
                                              return true;
                                          });
    hud->OpenGrenadeVideoPanel();
    hud->WatchVideoToGetGrenade();
    EXPECT_EQ(asked, std::vector<std::string>{"Grenade"});
    EXPECT_TRUE(Shown("Video/Offer"));
    EXPECT_FALSE(Shown("Video/None"));

    // The test hands out the reward itself, as the installed hook only records the request. The
    // HUD then has to read the new count, 2 + 3 = 5.
    inventory().GiveGrenade(3);
    hud->OpenVideoSuccessful();
    EXPECT_EQ(Label("Grenades"), "5");
    EXPECT_FALSE(Shown("Video/Offer"));
    EXPECT_TRUE(Shown("Video/Done"));
}

// --- Objective bar, deathmatch board ---------------------------------------------------

TEST_F(InGameUIControllerTest, ResourceBarShowsTheValueAndResetsWhenInactive) {
    Build(0);
    auto* slider = Ui("Rescue/Bar")->GetComponent<engine::Slider>();
    hud->ResouceBar(true, 2.5f);
    EXPECT_TRUE(Shown("Rescue"));
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
    // The same 2.5 is passed with the bar inactive, so the 0 read afterwards shows that the value
    // is ignored and the slider cleared.
    hud->ResouceBar(false, 2.5f);
    EXPECT_FALSE(Shown("Rescue"));
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
}

TEST_F(InGameUIControllerTest, DeathmatchBoardPicksItsPictureOnlyForOneClearOutcome) {
    Build(0);
    const engine::Color white = engine::Color::White();
    // The sprites have no content of their own and are told apart by address. "before" is a
    // marker: finding it afterwards means that the picture was left alone.
    engine::Sprite victory("victory", "", white), defeat("defeat", "", white), tie("tie", "", white),
        before("before", "", white);
    engine::GameObject* board = engine::GameObject::Create("Board");
    // Starts hidden, so that the check at the end proves that showing the result switched it on.
    board->SetActive(false);
    hud->TDM_Result = board->AddComponent<engine::Image>();
    auto* status = engine::GameObject::Create("Status")->AddComponent<engine::Image>();
    hud->TDM_ResultStatus = status;
    hud->victory = &victory;
    hud->defeat = &defeat;
    hud->tie = &tie;
    auto* ours = engine::GameObject::Create("Ours")->AddComponent<engine::Text>();
    auto* theirs = engine::GameObject::Create("Theirs")->AddComponent<engine::Text>();
    auto* oursOnBoard = engine::GameObject::Create("OursOnBoard")->AddComponent<engine::Text>();
    hud->playerTeamKillText = ours;
    hud->enemyTeamKillText = theirs;
    hud->playerTeamKillTextOnResultPage = oursOnBoard;
    ours->SetText("12");
    theirs->SetText("9");

    struct Case {
        bool player, enemy, isTie;
        const engine::Sprite* shown;
    };
    // The first three cases set exactly one flag and pick a picture. The others set none or more
    // than one, which is no clear outcome, so the marker must stay.
    const std::vector<Case> cases{{true, false, false, &victory}, {false, true, false, &defeat},
                                  {false, false, true, &tie},     {true, true, false, &before},
                                  {true, false, true, &before},   {false, false, false, &before},
                                  {true, true, true, &before}};
    for (const Case& c : cases) {
        // Put back for each case, otherwise a picture from an earlier case could pass for this
        // one's result.
        status->SetSprite(&before);
        hud->TDM_ShowStats(c.player, c.enemy, c.isTie);
        EXPECT_EQ(status->sprite(), c.shown) << c.player << c.enemy << c.isTie;
    }
    EXPECT_TRUE(board->activeSelf());
    // The score on the result page is copied from the text of the running kill counter, here "12".
    EXPECT_EQ(oursOnBoard->text(), "12");
    EXPECT_EQ(catalogue().CurrentMenu, "ModeSelection");
}

// --- Start-up and sensitivity -----------------------------------------------------------

TEST_F(InGameUIControllerTest, StartUpStoresTheDefaultSensitivityOnlyWhenAbsent) {
    Build(0);
    // The default is written during start-up, so a frame has to run before the store is read.
    engine->Frame(1.0 / 60);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(Keys::Sensitivity), 1.5f);
    EXPECT_FLOAT_EQ(hud->ref_SmoothMouseLook->sensitivity, 1.5f);
    EXPECT_EQ(controller->ref_InGameUIController.get(), hud);

    // Differs from the default of 1.5, so a start-up that overwrote the stored value would be
    // noticed. Rebuild keeps the engine and with it the preference store.
    PlayerPrefs::SetFloat(Keys::Sensitivity, 3.25f);
    Rebuild(0);
    engine->Frame(1.0 / 60);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(Keys::Sensitivity), 3.25f);
    EXPECT_FLOAT_EQ(hud->ref_SmoothMouseLook->sensitivity, 3.25f);
}

// --- Home --------------------------------------------------------------------------------

TEST_F(InGameUIControllerTest, HomePressedTwiceStartsOneLoadOfTheMainMenu) {
    Build(0);
    Advance(0.5);
    // Leaving from a frozen world has to set time going again, which the check after the first
    // press confirms.
    engine::Time::SetTimeScale(0.0f);
    hud->Home();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(Shown("Loading"));
    hud->Home();
    Advance(0.05);
    // The second press came in the same frame as the first, this one three frames later, so both
    // an immediate and a delayed repeat are covered.
    hud->Home();
    Advance(2.0);
    // Counted from the trace, because the name of the active scene would look the same after two
    // loads.
    const auto loads = Events("scene_load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].value("scene", ""), "MainMenuUI");
    EXPECT_EQ(catalogue().CurrentMenu, "MainMenu");  // home from the HUD leaves it as it was
}

} // namespace
