/*
 * Takes the player from the first scene to the menu, by way of the consent panel when consent is
 * not yet stored. Awake either shows the panel or goes straight to BeginLoading, and the accept
 * button arrives at the same method. BeginLoading starts the LoadingScene coroutine, which swaps
 * the panels, creates the service objects and then loads the menu while updating the bar.
 */
#include "game/shell/StarterScriptConsent.h"

#include <memory>

#include "engine/app/Application.h"
#include "engine/content/BuildSettings.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneManager.h"
#include "engine/content/TemplateCodec.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/shell/PrefKeys.h"
#include "game/shell/SceneNames.h"
#include "game/shell/SoundController.h"

namespace game {

using engine::PlayerPrefs;

void StarterScriptConsent::Reflect(engine::TypeBuilder<StarterScriptConsent>& t) {
    t.Field("pluginMangers", &StarterScriptConsent::pluginMangers)
        .Field("panel", &StarterScriptConsent::panel)
        .Field("loadingPanel", &StarterScriptConsent::loadingPanel)
        .Field("loadingFiller", &StarterScriptConsent::loadingFiller)
        .Method("ReadBtnClicked", &StarterScriptConsent::ReadBtnClicked)
        .Method("AcceptBtnClicked", &StarterScriptConsent::AcceptBtnClicked);
}

void StarterScriptConsent::Awake() {
    if (!PlayerPrefs::HasKey(PrefKeys::PrivacyPolicy))
        PlayerPrefs::SetString(PrefKeys::PrivacyPolicy, PrefKeys::Values::ConsentRequired);
    // Without a panel there is no button to press, so loading starts whatever the stored value is,
    // and that value stays unchanged.
    if (!panel || PlayerPrefs::GetString(PrefKeys::PrivacyPolicy) == PrefKeys::Values::Consented) {
        BeginLoading();
        return;
    }
    panel->SetActive(true);
}

void StarterScriptConsent::Start() {
    // Both hold for the whole run, also while the consent panel waits.
    engine::Application::SetLogEnabled(false);
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
}

// Reading the policy neither stores consent nor starts loading; the panel keeps waiting for the
// accept button.
void StarterScriptConsent::ReadBtnClicked() {
    SoundController::PlayClickSound();
    // An address that is missing or does not open leaves the panel up; nothing to report.
    std::string url = engine::BuildSettings::Get("privacyPolicyUrl");
    if (!url.empty()) engine::Application::OpenURL(url);
}

void StarterScriptConsent::AcceptBtnClicked() {
    SoundController::PlayClickSound();
    // Stored before loading begins, so the next run's Awake finds it and skips the panel.
    PlayerPrefs::SetString(PrefKeys::PrivacyPolicy, PrefKeys::Values::Consented);
    BeginLoading();
}

void StarterScriptConsent::BeginLoading() {
    if (loadingStarted_) return;
    // Set before the coroutine starts, so a second press on accept returns above and can't create
    // the services twice.
    loadingStarted_ = true;
    StartCoroutine(LoadingScene());
}

engine::Routine StarterScriptConsent::LoadingScene() {
    if (loadingPanel) loadingPanel->SetActive(true);
    if (panel) panel->SetActive(false);
    // Created ahead of the menu load, with half a second of real time in between, so the services
    // exist before the menu scene does.
    engine::Instantiate(pluginMangers);
    co_await engine::WaitForSecondsRealtime(0.5f);

    std::shared_ptr<engine::AsyncOperation> load = engine::SceneManager::LoadSceneAsync(kMainMenuScene);
    load->allowSceneActivation = true;  // the menu takes over as soon as it has loaded
    co_await engine::WaitForSecondsRealtime(0.2f);

    // Polls about ten times a second. A load that finished during the 0.2 s wait skips the loop,
    // and the bar is never filled.
    while (!load->isDone()) {
        if (loadingFiller) loadingFiller->SetFillAmount(load->progress());
        co_await engine::WaitForSecondsRealtime(0.1f);
    }
}

} // namespace game
