/*
 * Walks a new player through the menu by showing one highlight at a time. Start decides through
 * IsNewPlayer whether the walk runs, and StepRoutine does the showing both for the first step and
 * for those that ShowNextStep asks for. The shared index is advanced before the routine starts and
 * is read only after its delay. ForVideoUnlockAll ends the walk and writes the grants to the
 * preferences, the wallet and the weapon store.
 */
#include "game/menu/MainMenuTutorial.h"

#include <algorithm>

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/economy/StoreManager.h"
#include "game/economy/WeaponsStoreController.h"
#include "game/menu/MainUIController.h"
#include "game/shell/PrefKeys.h"

namespace game {

namespace {

constexpr float kTutorialStepDelay = 0.2f;  // game time between hiding a step and showing the next

void ShowTutorialObject(const engine::Handle<engine::GameObject>& object, bool visible) {
    if (object) object->SetActive(visible);
}

} // namespace

void MainMenuTutorial::Reflect(engine::TypeBuilder<MainMenuTutorial>& t) {
    t.Field("TutorialPanel", &MainMenuTutorial::TutorialPanel)
        .Field("AllButtons", &MainMenuTutorial::AllButtons)
        .Field("index", &MainMenuTutorial::index)
        .Method("ShowNextStep", &MainMenuTutorial::ShowNextStep)
        .Method("DisableAll", &MainMenuTutorial::DisableAll)
        .Method("ForVideoUnlockAll", &MainMenuTutorial::ForVideoUnlockAll)
        .Method("IsNewPlayer", &MainMenuTutorial::IsNewPlayer);
}

bool MainMenuTutorial::IsNewPlayer() const {
    // The starter weapon is equipped on the first run, so "no weapon" alone would
    // never show the walk-through; a player without experience has finished nothing.
    return engine::PlayerPrefs::GetString(PrefKeys::Equiped) == PrefKeys::Values::NotOwned ||
           engine::PlayerPrefs::GetInt(PrefKeys::TotalXP) == 0;
}

void MainMenuTutorial::Start() {
    if (IsNewPlayer()) {
        ShowTutorialObject(TutorialPanel, true);
        StartCoroutine(StepRoutine());
    } else {
        ShowTutorialObject(TutorialPanel, false);
        DisableAll();
    }
}

// The old highlight goes at once and the new one follows after the delay. Since index is read
// after the wait, two quick calls of ShowNextStep from step 0 both end on step 2 when it exists,
// not on two different steps.
engine::Routine MainMenuTutorial::StepRoutine() {
    DisableAll();
    co_await engine::WaitForSeconds(kTutorialStepDelay);
    // This must come before the clamp: with no steps the upper bound would be -1, below the lower
    // bound, which std::clamp does not allow.
    if (AllButtons.empty()) co_return;
    // The clamped value is written back, so extra calls do not pile up: with 4 steps, an index of
    // 4 becomes 3 again.
    index = std::clamp(index, 0, static_cast<int>(AllButtons.size()) - 1);
    ShowTutorialObject(AllButtons[static_cast<size_t>(index)], true);
}

void MainMenuTutorial::ShowNextStep() {
    ++index;
    StartCoroutine(StepRoutine());
}

void MainMenuTutorial::DisableAll() {
    for (const auto& step : AllButtons) ShowTutorialObject(step, false);
}

void MainMenuTutorial::ForVideoUnlockAll() {
    ShowTutorialObject(TutorialPanel, false);
    DisableAll();
    {
        engine::PlayerPrefs::Batch batch;
        engine::PlayerPrefs::SetString(PrefKeys::RemoveAds, PrefKeys::Values::True);
        if (StoreManager* wallet = StoreManager::Instance()) wallet->addCoins(kUnlockAllCash);
        if (WeaponsStoreController* inventory = WeaponsStoreController::Instance()) inventory->UnlockAllWeapons();
        engine::PlayerPrefs::SetString(PrefKeys::UnlockedAll, PrefKeys::Values::True);
    }
    // Runs after the grants, as the label reads the cash total at the time of the call.
    if (MainUIController* menu = engine::FindObjectOfType<MainUIController>()) menu->updateTotalCoinsText();
}

} // namespace game
