/*
 * Handles the buttons of a mode screen: each plays the click sound and then changes scene. The
 * level selection and the main menu are loaded directly, while the survival scene goes through
 * LoadingRoutine, which moves the bar frame by frame until the load is done.
 */
#include "game/campaign/MissionSelection.h"

#include <exception>
#include <memory>

#include "engine/content/SceneManager.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Slider.h"
#include "game/shell/SceneNames.h"
#include "game/shell/SoundController.h"

namespace game {

namespace {

const engine::SceneManager::Name kSurvivalScene{"ArabicScene"};
const engine::SceneManager::Name kLevelSelectionScene{"LevelSelection"};

} // namespace

void MissionSelection::Reflect(engine::TypeBuilder<MissionSelection>& t) {
    t.Field("loadingPanel", &MissionSelection::loadingPanel)
        .Field("LoadingBar", &MissionSelection::LoadingBar)
        .Method("LoadSurvivalMode", &MissionSelection::LoadSurvivalMode)
        .Method("LoadLevelMode", &MissionSelection::LoadLevelMode)
        .Method("BackClicked", &MissionSelection::BackClicked);
}

void MissionSelection::LoadSurvivalMode() {
    SoundController::PlayClickSound();
    // Shown before the routine starts, so that a load failing in its first step finds the panel up
    // and can hide it again.
    if (loadingPanel) loadingPanel->SetActive(true);
    loading_ = StartCoroutine(LoadingRoutine());
}

void MissionSelection::LoadLevelMode() {
    SoundController::PlayClickSound();
    engine::SceneManager::LoadScene(kLevelSelectionScene);
}

void MissionSelection::BackClicked() {
    SoundController::PlayClickSound();
    engine::SceneManager::LoadScene(kMainMenuScene);
}

engine::Routine MissionSelection::LoadingRoutine() {
    std::shared_ptr<engine::AsyncOperation> load;
    // A load that cannot begin ends in a log entry and a usable screen; leaving here also keeps
    // the loop below from using an empty pointer.
    try {
        load = engine::SceneManager::LoadSceneAsync(kSurvivalScene);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("The survival scene cannot be loaded: ") + e.what());
        if (loadingPanel) loadingPanel->SetActive(false);
        co_return;
    }
    // Waiting a frame per pass lets the engine go on drawing the bar while the scene loads.
    while (!load->isDone()) {
        if (LoadingBar) LoadingBar->SetValue(load->progress());
        co_await engine::NextFrame{};
    }
}

} // namespace game
