/*
 * Drives a pop-up loaded from fixture content through its buttons and checks what it shows, what
 * it triggers and whether it closes. Open instantiates the prefab and fills it, Press clicks one
 * of its child buttons, and Step runs a frame so that a closed pop-up is gone when a Handle to it
 * is tested. Effects outside the pop-up are read from the engine's list of opened pages, from
 * callbacks installed in PopUpHooks, or from the sound controller's source. Hooks are tied to an
 * owner component, and some tests hide or destroy that owner to see whether the hook still runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/menu/GenericPopUp.h"
#include "game/menu/PopUpHooks.h"
#include "game/shell/PrefKeys.h"
#include "game/shell/SoundController.h"

using engine::GameObject;
using engine::Handle;
using game::GenericPopUp;
using game::PopUpHooks;

namespace {

// The "PopUp" prefab that Open loads is resolved against this folder, not against the shipped
// content.
engine::EngineConfig FixtureConfig() {
    engine::EngineConfig c;
    c.contentDir = std::string(FPS_TEST_FIXTURES) + "/economy";
    return c;
}

struct GenericPopUpTest : ::testing::Test {
    GenericPopUpTest() {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        game::RegisterGameTypes();
    }

    GenericPopUp* Open(const std::string& action, bool hasExit = true) {
        GameObject* go = engine::Instantiate(engine::Resources::Load("PopUp"));
        auto* popUp = go->GetComponent<GenericPopUp>();
        popUp->SetPopUp("TITLE", "MESSAGE", "PRESS", action, hasExit);
        return popUp;
    }
    // The name must be that of a child of the pop-up carrying a Button, because the result of Find
    // is used unchecked.
    static void Press(GenericPopUp* popUp, const char* button) {
        popUp->gameObject().transform().Find(button)->gameObject().GetComponent<engine::Button>()->Press();
    }
    // An object standing in for a screen or service that installs a hook.
    static engine::Component* Owner(const std::string& name) {
        // The AudioSource plays no sound here. It is just a ready component type, since a hook
        // needs a component as its owner.
        return GameObject::Create(name)->AddComponent<engine::AudioSource>();
    }
    // The list grows during a test and is not cleared between pop-ups, but the engine is a fixture
    // member, so each test starts with a new one.
    const std::vector<std::string>& Opened() { return engine.services().urls.Opened(); }
    void Step() { engine.Frame(1.0 / 60); }

    engine::Engine engine{FixtureConfig()};
};

TEST_F(GenericPopUpTest, SetPopUpFillsTheLabelsAndShowsTheSecondButtonOnRequest) {
    GenericPopUp* popUp = Open("OK", true);
    EXPECT_EQ(popUp->popUpTitleText->text(), "TITLE");
    EXPECT_EQ(popUp->MsgText->text(), "MESSAGE");
    EXPECT_EQ(popUp->ButtonText->text(), "PRESS");
    EXPECT_EQ(popUp->ExitButtonText->text(), "CLOSE");
    EXPECT_EQ(popUp->ButtonAction, "OK");
    EXPECT_TRUE(popUp->ExitButton->activeSelf());

    // A second call on the same pop-up replaces the earlier texts and action. This variant labels
    // the second button LATER instead of CLOSE, and false hides the button that the first call had
    // shown.
    popUp->SetPopUpWithExit("T2", "M2", "B2", "RATEUS", false);
    EXPECT_EQ(popUp->ExitButtonText->text(), "LATER");
    EXPECT_EQ(popUp->ButtonAction, "RATEUS");
    EXPECT_FALSE(popUp->ExitButton->activeSelf());
}

TEST_F(GenericPopUpTest, ClosingActionsCloseAndOpenTheirPages) {
    struct Case {
        std::string action;
        std::vector<std::string> opened;
    };
    const std::vector<Case> cases = {
        {"OK", {}},
        {"FreeCash", {}},
        {"RATEUS", {"https://store.example.com/details?id=com.test.shooter"}},
        {"PrivacyPolicy", {"https://example.com/privacy"}},
    };
    // Length of the page list after the previous case, so that each case compares only its own
    // additions. After RATEUS it is 1, and PrivacyPolicy then looks from index 1 on.
    size_t before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // A Handle turns false once its object is destroyed, which a raw pointer could not tell.
        Handle<GameObject> object(&Open(c.action, false)->gameObject());
        Press(object->GetComponent<GenericPopUp>(), "MainButton");
        Step();
        EXPECT_FALSE(object);
        std::vector<std::string> now(Opened().begin() + static_cast<long>(before), Opened().end());
        EXPECT_EQ(now, c.opened);
        before = Opened().size();
    }
}

TEST_F(GenericPopUpTest, UnknownActionsLeaveThePopUpOpenUntilTheSecondButton) {
    // "ok" and "RateUs" differ from working actions only in case, which shows that the match is
    // exact.
    for (const char* action : {"ok", "RateUs", "", "Nothing"}) {
        SCOPED_TRACE(action);
        GenericPopUp* popUp = Open(action, true);
        Handle<GameObject> object(&popUp->gameObject());
        Press(popUp, "MainButton");
        Step();
        ASSERT_TRUE(object);
        EXPECT_EQ(popUp->MsgText->text(), "MESSAGE");
        Press(popUp, "ExitButton");
        Step();
        EXPECT_FALSE(object);
    }
    // In particular "RateUs" must not have opened the store page.
    EXPECT_TRUE(Opened().empty());
}

TEST_F(GenericPopUpTest, WatchVideoStaysUpWithTheUnavailableMessageAndRetriesOnEveryPress) {
    GenericPopUp* popUp = Open("WatchVideo");
    Handle<GameObject> object(&popUp->gameObject());
    Press(popUp, "MainButton");  // no ad orchestrator at all: no video started
    Step();
    ASSERT_TRUE(object);
    EXPECT_EQ(popUp->MsgText->text(), "REWARDED VIDEO ADS ARE CURRENTLY NOT AVAILABLE PLEASE TRY LATER");

    std::vector<std::string> requests;
    // Captured by reference in the hook, so changing it later changes the answer of the hook
    // already installed. Both locals have to outlive the last press.
    bool available = false;
    PopUpHooks::InstallRewardedVideo(Owner("Ads"), [&](const std::string& kind) {
        requests.push_back(kind);
        return available;
    });
    Press(popUp, "MainButton");
    Step();
    ASSERT_TRUE(object);
    available = true;
    Press(popUp, "MainButton");
    Step();
    EXPECT_FALSE(object);
    // One request for each press made after the hook was installed; the very first press came
    // before it and left no entry.
    EXPECT_EQ(requests, (std::vector<std::string>{"FreeCash200", "FreeCash200"}));
}

TEST_F(GenericPopUpTest, FreeCashAsksTheMainMenuWhileItExistsAndClosesEitherWay) {
    int asked = 0;
    engine::Component* menu = Owner("MainMenu");
    PopUpHooks::InstallFreeCash(menu, [&] { ++asked; });
    Handle<GameObject> first(&Open("FreeCash")->gameObject());
    Press(first->GetComponent<GenericPopUp>(), "MainButton");
    Step();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(first);

    // Destroying the owner retires its hook. The second pop-up still closes, but the counter stays
    // at 1.
    engine::Destroy(&menu->gameObject());  // the menu scene is gone
    Step();
    Handle<GameObject> second(&Open("FreeCash")->gameObject());
    Press(second->GetComponent<GenericPopUp>(), "MainButton");
    Step();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(second);
}

TEST_F(GenericPopUpTest, ClosingReshowsTheWeaponPreviewOnlyWhileTheStoreScreenIsUp) {
    int shown = 0;
    engine::Component* store = Owner("WeaponStore");
    PopUpHooks::InstallShowWeaponPreview(store, [&] { ++shown; });
    Open("OK")->ClosePopUp();
    EXPECT_EQ(shown, 1);

    // Here the owner is only deactivated, not destroyed, and that alone must keep the hook from
    // running.
    store->gameObject().SetActive(false);  // store screen hidden
    Open("OK")->ClosePopUp();
    EXPECT_EQ(shown, 1);
}

TEST_F(GenericPopUpTest, APressWhileClosingDoesNotRunTheActionTwice) {
    GenericPopUp* popUp = Open("RATEUS");
    popUp->PopUpAction();
    // Called again before any frame has run, while the closing pop-up can still be reached. A
    // second run of the action would put a second page in the list.
    popUp->PopUpAction();
    Step();
    EXPECT_EQ(Opened().size(), 1u);
}

TEST_F(GenericPopUpTest, ClosingClicksOnlyWithTheSoundSwitchOn) {
    GameObject* audio = GameObject::Create("Audio");
    // The object stays inactive until playOnAwake and the click clip are set, so the sound
    // controller starts with both in place.
    audio->SetActive(false);
    audio->AddComponent<engine::AudioSource>()->playOnAwake = false;
    auto* sound = audio->AddComponent<game::SoundController>();
    sound->buttonClickClip = engine.services().content.AddClip(engine::AudioClip::Silent("click", 0.5));
    audio->SetActive(true);

    // For this switch 0 means on and the non-zero value 3 means off. The silent case has to come
    // first, because the half-second clip would still be playing if the order were reversed.
    engine::PlayerPrefs::SetInt(game::PrefKeys::Sound, 3);
    Open("OK")->ClosePopUp();
    EXPECT_FALSE(sound->musicSource()->isPlaying());
    engine::PlayerPrefs::SetInt(game::PrefKeys::Sound, 0);
    Open("OK")->ClosePopUp();
    EXPECT_TRUE(sound->musicSource()->isPlaying());
}

} // namespace
