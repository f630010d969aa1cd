/*
 * Builds a small tutorial in code, runs it frame by frame and checks which step objects are shown
 * and what the unlock-all reward stores. The fixture constructor makes a wallet and an inventory
 * of named weapons, and Build then assembles the tutorial with its panel and steps. PlayerPrefs is
 * the state shared by all of them, so a test that cares who sees the tour writes it before calling
 * Build. Run advances the game time that the delayed steps wait for, and Shown turns the steps
 * into a string such as "010".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/economy/StoreManager.h"
#include "game/economy/WeaponsStoreController.h"
#include "game/menu/MainMenuTutorial.h"
#include "game/shell/PrefKeys.h"

using engine::GameObject;
using engine::PlayerPrefs;
using game::MainMenuTutorial;
namespace Keys = game::PrefKeys;

namespace {

struct MainMenuTutorialTest : ::testing::Test {
    MainMenuTutorialTest() {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        game::RegisterGameTypes();
        wallet = GameObject::Create("Wallet")->AddComponent<game::StoreManager>();
        GameObject* inv = GameObject::Create("Inventory");
        // Kept inactive until AllWeapons is filled, so the controller does not start with an empty
        // list.
        inv->SetActive(false);
        inventory = inv->AddComponent<game::WeaponsStoreController>();
        for (const char* name : {"Knife", "Pistol", "Rifle", "Shotgun", "Starter"}) {
            game::WeaponsStoreController::Weapons w;
            w.WeaponName = name;
            inventory->AllWeapons.push_back(w);
        }
        inv->SetActive(true);
    }

    // The root is inactive while its fields are set, so the tutorial starts with its panel and
    // steps in place. A further call builds another tutorial beside the earlier one and points
    // root, panel and tutorial at the new objects.
    MainMenuTutorial* Build(int steps = 3) {
        root = GameObject::Create("Tutorial");
        root->SetActive(false);
        tutorial = root->AddComponent<MainMenuTutorial>();
        panel = GameObject::Create("Panel");
        panel->transform().SetParent(&root->transform(), false);
        // Hidden at first, so a visible panel proves that the tutorial opened it.
        panel->SetActive(false);
        tutorial->TutorialPanel = panel;
        for (int i = 0; i < steps; ++i) {
            GameObject* step = GameObject::Create("Step" + std::to_string(i));
            step->transform().SetParent(&panel->transform(), false);
            tutorial->AllButtons.push_back(step);
        }
        root->SetActive(true);
        return tutorial;
    }
    // Advances in whole frames, rounding the time up, so checks should keep clear of exact delay
    // limits.
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) engine.Frame(1.0 / 60);
    }
    // Which steps are shown, as a string of 0 and 1.
    std::string Shown() const {
        std::string s;
        for (const auto& step : tutorial->AllButtons) s += step->activeSelf() ? '1' : '0';
        return s;
    }

    engine::Engine engine;
    game::StoreManager* wallet = nullptr;
    game::WeaponsStoreController* inventory = nullptr;
    GameObject* root = nullptr;
    GameObject* panel = nullptr;
    MainMenuTutorial* tutorial = nullptr;
};

TEST_F(MainMenuTutorialTest, ANewPlayerSeesTheStepsOneAtATimeAndTheLastOneStays) {
    Build();
    Run(0.1);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(Shown(), "000") << "the first step comes after 0.2 s";
    Run(0.2);
    EXPECT_EQ(Shown(), "100");
    // The current step disappears at once and the next one waits out the same delay, hence "000"
    // now and "010" after 0.3 s.
    tutorial->ShowNextStep();
    EXPECT_EQ(Shown(), "000");
    Run(0.3);
    EXPECT_EQ(Shown(), "010");
    tutorial->ShowNextStep();
    Run(0.3);
    EXPECT_EQ(Shown(), "001");
    tutorial->ShowNextStep();  // past the last step: no wrap, no close
    Run(0.3);
    EXPECT_EQ(Shown(), "001");
    EXPECT_EQ(tutorial->stepIndex(), 2);
    EXPECT_TRUE(panel->activeSelf());
    tutorial->DisableAll();
    EXPECT_EQ(Shown(), "000");
}

TEST_F(MainMenuTutorialTest, WhoSeesIt) {
    struct Case {
        const char* equipped;
        int xp;
        bool shows;
    };
    // The starter weapon is equipped on the first run; a player without experience
    // still sees the tour, one with experience and a weapon does not.
    const std::vector<Case> cases = {{"Starter", 0, true}, {"NON", 500, true}, {"Starter", 100, false}};
    for (const Case& c : cases) {
        // Both values are stored before Build, because the tutorial decides from them when it
        // starts.
        PlayerPrefs::SetString(Keys::Equiped, c.equipped);
        PlayerPrefs::SetInt(Keys::TotalXP, c.xp);
        Build();
        // Switched on by hand so that the case expecting a hidden panel passes only if the
        // tutorial turns it off itself.
        panel->SetActive(true);  // whatever the content left it at
        Run(0.5);
        EXPECT_EQ(panel->activeSelf(), c.shows) << c.equipped << " " << c.xp;
        EXPECT_EQ(Shown(), c.shows ? "100" : "000") << c.equipped << " " << c.xp;
    }
}

TEST_F(MainMenuTutorialTest, VideoUnlockAllTwiceGrantsCashTwiceAndTheRestOnce) {
    Build();
    Run(0.5);
    // A start value other than 0 shows that the grant is added rather than stored over the
    // balance: 7 + 10000 = 10007, and 20007 after the second call.
    PlayerPrefs::SetInt(Keys::TotalCoins, 7);
    tutorial->ForVideoUnlockAll();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(Shown(), "000");
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TotalCoins), 10007);
    tutorial->ForVideoUnlockAll();
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TotalCoins), 20007);
    EXPECT_EQ(PlayerPrefs::GetString(Keys::RemoveAds), "true");
    EXPECT_EQ(PlayerPrefs::GetString(Keys::UnlockedAll), "true");
    // After two calls each weapon counts as bought, yet the equipped one is still the starter.
    for (const auto& w : inventory->AllWeapons) EXPECT_EQ(inventory->GetWeaponStatus(w.WeaponName), "Purchase");
    EXPECT_EQ(inventory->GetEquipedWeapon(), "Starter");
}

// With an empty list the panel still opens, and asking for the next step must not index into the
// list.
TEST_F(MainMenuTutorialTest, NoStepsIsHarmless) {
    Build(0);
    Run(0.5);
    tutorial->ShowNextStep();
    Run(0.5);
    EXPECT_TRUE(panel->activeSelf());
}

} // namespace
