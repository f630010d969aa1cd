/*
 * Drives the medikit store screen against a real wallet, with the screen assembled in code instead
 * of loaded from a scene. The fixture creates the wallet, OpenScreen wires up and activates the
 * screen, and the tests call its button handlers and compare labels, panels and balances. Wallet
 * and screen meet in the saved preferences, so a balance meant to show at opening is set before
 * OpenScreen. Where an object is destroyed, a frame has to run before the test relies on its
 * absence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/economy/StoreController.h"
#include "game/economy/StoreManager.h"
#include "game/shell/PrefKeys.h"
#include "game/shell/SoundController.h"

using engine::GameObject;
using engine::Handle;
using engine::PlayerPrefs;
using engine::Text;
using game::StoreController;
using game::StoreManager;
namespace Keys = game::PrefKeys;

namespace {

struct StoreControllerTest : ::testing::Test {
    StoreControllerTest() {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        game::RegisterGameTypes();
        // Adding the component runs its first-run step at once, so a test starts with 2 medikits
        // and no saved coins. The engine owns the wallet; this pointer is just a way to reach it.
        wallet = GameObject::Create("Wallet")->AddComponent<StoreManager>();
    }

    // Makes a named child carrying a Text. OpenScreen also uses it for the two panels, where just
    // the object and its active flag matter.
    Text* Label(GameObject& parent, const std::string& name) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetParent(&parent.transform(), false);
        return go->AddComponent<Text>();
    }

    // The medikit screen with its labels and panels, shown once wired up.
    StoreController* OpenScreen() {
        GameObject* root = GameObject::Create("MedikitStore");
        // Kept inactive while the fields are filled. On an active object the screen would start up
        // with its labels and panels still unset.
        root->SetActive(false);
        auto* screen = root->AddComponent<StoreController>();
        screen->TotalCoins = Label(*root, "Cash");
        screen->mediKitTotal = Label(*root, "Medikits");
        for (int i = 0; i < 3; ++i) {
            screen->mediKitPackCount.push_back(Label(*root, "Count" + std::to_string(i)));
            screen->mediKitPackPrice.push_back(Label(*root, "Price" + std::to_string(i)));
        }
        screen->NotEnoughCoins = &Label(*root, "NotEnough")->gameObject();
        screen->rewardedVideoPanel = &Label(*root, "VideoPanel")->gameObject();
        // Both panels are switched on first; otherwise the check that opening hides them would
        // pass without the screen doing a thing.
        screen->NotEnoughCoins->SetActive(true);
        screen->rewardedVideoPanel->SetActive(true);
        root->SetActive(true);
        return screen;
    }

    // An unset or expired handle gives "(none)", which keeps a missing label apart from one with
    // empty text.
    static std::string TextOf(const Handle<Text>& t) { return t ? t->text() : "(none)"; }

    engine::Engine engine;
    StoreManager* wallet = nullptr;
};

TEST_F(StoreControllerTest, OpeningShowsTotalsAndThePackListAndHidesThePanels) {
    StoreController* screen = OpenScreen();
    EXPECT_EQ(TextOf(screen->TotalCoins), "0");
    EXPECT_EQ(TextOf(screen->mediKitTotal), "2");
    // Count and price of the wallet's default packs, in label order.
    const std::vector<std::pair<std::string, std::string>> packs = {{"1", "500"}, {"3", "1000"}, {"5", "1500"}};
    for (size_t i = 0; i < packs.size(); ++i) {
        EXPECT_EQ(TextOf(screen->mediKitPackCount[i]), packs[i].first) << i;
        EXPECT_EQ(TextOf(screen->mediKitPackPrice[i]), packs[i].second) << i;
    }
    EXPECT_FALSE(screen->NotEnoughCoins->activeSelf());
    EXPECT_FALSE(screen->rewardedVideoPanel->activeSelf());

    // Shown again later: refreshed from the store, whoever changed it meanwhile.
    screen->gameObject().SetActive(false);
    wallet->addCoins(250);
    screen->gameObject().SetActive(true);
    EXPECT_EQ(TextOf(screen->TotalCoins), "250");
}

TEST_F(StoreControllerTest, APackIsBoughtWhenTheCashCoversItsPriceExactly) {
    // One purchase attempt: the cash and pack going in, the balances expected afterwards, and
    // whether the not-enough panel should be showing.
    struct Case {
        int cash, pack;
        int wantCash, wantMedikits;
        bool short_;
    };
    // Every case starts with 2 medikits. Cash 999 is one short of pack 1 and stays put, yet covers
    // pack 0: 999 - 500 = 499 and 2 + 1 = 3. An exact 1500 buys pack 2, leaving 0 coins and 7
    // medikits. A negative balance buys nothing and is not reset to zero.
    const std::vector<Case> cases = {
        {999, 1, 999, 2, true},
        {999, 0, 499, 3, false},
        {1500, 2, 0, 7, false},
        {1000, 1, 0, 5, false},
        {1499, 2, 1499, 2, true},
        {-5, 0, -5, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cash " + std::to_string(c.cash) + ", pack " + std::to_string(c.pack));
        PlayerPrefs::SetInt(Keys::TotalCoins, c.cash);
        // Preferences outlive the loop's screens, so the previous case's medikits would otherwise
        // carry over.
        PlayerPrefs::SetInt(Keys::MediKitPack, 2);
        StoreController* screen = OpenScreen();
        screen->MediKitClicked(c.pack);
        EXPECT_EQ(wallet->GetTotalCoins(), c.wantCash);
        EXPECT_EQ(wallet->GetMediKit(), c.wantMedikits);
        EXPECT_EQ(screen->NotEnoughCoins->activeSelf(), c.short_);
        EXPECT_EQ(TextOf(screen->TotalCoins), std::to_string(c.wantCash));
        EXPECT_EQ(TextOf(screen->mediKitTotal), std::to_string(c.wantMedikits));
        // The frame completes the removal, so the next case does not open a second screen beside
        // this one.
        engine::Destroy(&screen->gameObject());
        engine.Frame(1.0 / 60);
    }
}

TEST_F(StoreControllerTest, AuthoredPacksReplaceTheDefaultsAndUnknownPacksBuyNothing) {
    // Replaced before the screen opens, since opening is when the pack labels are filled in.
    wallet->mediKitItemPrice = {10, 20};
    wallet->mediKitItemCount = {4, 8};
    PlayerPrefs::SetInt(Keys::TotalCoins, 100);
    StoreController* screen = OpenScreen();
    EXPECT_EQ(TextOf(screen->mediKitPackPrice[1]), "20");
    EXPECT_EQ(TextOf(screen->mediKitPackCount[1]), "8");
    EXPECT_EQ(TextOf(screen->mediKitPackPrice[2]), "");  // no third pack authored

    // With two packs the valid ids are 0 and 1, so 2 is the first past the end. Unknown ids are
    // ignored quietly: the not-enough panel stays closed, as money is not the reason.
    for (int id : {2, 3, -1}) screen->MediKitClicked(id);
    EXPECT_EQ(wallet->GetTotalCoins(), 100);
    EXPECT_EQ(wallet->GetMediKit(), 2);
    EXPECT_FALSE(screen->NotEnoughCoins->activeSelf());

    // Pack 1 now costs 20 and gives 8: 100 - 20 = 80 coins, 2 + 8 = 10 medikits.
    screen->MediKitClicked(1);
    EXPECT_EQ(wallet->GetTotalCoins(), 80);
    EXPECT_EQ(wallet->GetMediKit(), 10);
}

TEST_F(StoreControllerTest, PanelButtonsCloseWhatTheyOwn) {
    StoreController* screen = OpenScreen();
    screen->notEnoughCoins();
    EXPECT_TRUE(screen->NotEnoughCoins->activeSelf());
    screen->notEnoughCoinsExit();
    EXPECT_FALSE(screen->NotEnoughCoins->activeSelf());

    screen->notEnoughCoins();
    screen->rewardedVideoPanel->SetActive(true);
    // Leaving the video panel closes the not-enough panel as well, which is why both are opened
    // first.
    screen->RewardVideoPanelExit();
    EXPECT_FALSE(screen->NotEnoughCoins->activeSelf());
    EXPECT_FALSE(screen->rewardedVideoPanel->activeSelf());

    wallet->addCoins(500);  // e.g. a video reward paid meanwhile
    // The coins went straight into the wallet; once this handler has run, the label has to show
    // them.
    screen->watchVideoClicked();
    EXPECT_EQ(TextOf(screen->TotalCoins), "500");

    // Back hides the screen and does not destroy it, so its object can still be asked for its
    // state.
    screen->BackPressed();
    EXPECT_FALSE(screen->gameObject().activeSelf());
}

TEST_F(StoreControllerTest, WithoutAWalletThePacksAreNotSold) {
    engine::Destroy(&wallet->gameObject());
    // After this frame the wallet is gone and the fixture's pointer is stale, so the rest of the
    // test reads the preferences directly.
    engine.Frame(1.0 / 60);
    PlayerPrefs::SetInt(Keys::TotalCoins, 5000);
    StoreController* screen = OpenScreen();
    screen->MediKitClicked(0);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TotalCoins), 5000);
    // The total still appears because it can be read without a wallet, whereas the pack prices
    // come from the wallet and stay blank.
    EXPECT_EQ(TextOf(screen->TotalCoins), "5000");
    EXPECT_EQ(TextOf(screen->mediKitPackPrice[0]), "");
}

TEST_F(StoreControllerTest, ButtonsClickOnlyWithTheSoundSwitchOn) {
    GameObject* audio = GameObject::Create("Audio");
    // Inactive until the source and the clip are in place, so the controller wakes with both
    // available.
    audio->SetActive(false);
    // Without this the source could already be playing by itself, and isPlaying would say nothing
    // about the click.
    audio->AddComponent<engine::AudioSource>()->playOnAwake = false;
    auto* sound = audio->AddComponent<game::SoundController>();
    sound->buttonClickClip = engine.services().content.AddClip(engine::AudioClip::Silent("click", 0.5));
    audio->SetActive(true);
    StoreController* screen = OpenScreen();

    // The saved value runs against intuition: 1 silences the clicks and 0 lets them sound.
    PlayerPrefs::SetInt(Keys::Sound, 1);
    screen->MediKitClicked(0);
    EXPECT_FALSE(sound->musicSource()->isPlaying());
    PlayerPrefs::SetInt(Keys::Sound, 0);
    // There are no coins, so nothing is bought; the click belongs to the press and not to a sale.
    screen->MediKitClicked(0);
    EXPECT_TRUE(sound->musicSource()->isPlaying());
}

} // namespace
