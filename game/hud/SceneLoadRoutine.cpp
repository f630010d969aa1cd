/*
 * Runs a scene change as one coroutine: stop the enemies, show the panel, then poll the
 * asynchronous load until it is done. Its parameters are values, so the routine keeps its own name
 * and handles across the waits.
 */
#include "game/hud/SceneLoadRoutine.h"

#include <exception>
#include <memory>

#include "engine/content/SceneManager.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "game/campaign/InGameController.h"

namespace game {

void SceneLoadRoutine::DisableEnemies() {
    try {
        if (InGameController* controller = InGameController::Instance()) controller->DisableAllEnemies();
    } catch (const std::exception&) {
        // The soldiers keep their targets for the last frames of the scene; the load goes on.
    }
}

engine::Routine SceneLoadRoutine::Run(std::string scene, engine::Handle<engine::GameObject> loadingPanel,
                                      engine::Handle<engine::Image> loadingBar) {
    DisableEnemies();
    if (loadingPanel) loadingPanel->SetActive(true);
    // Real time, so a time scale of 0 cannot hold up the load.
    co_await engine::WaitForSecondsRealtime(kStartDelay);

    std::shared_ptr<engine::AsyncOperation> load;
    try {
        load = engine::SceneManager::LoadSceneAsync(scene);
    } catch (const std::exception& e) {
        engine::Debug::LogError("Scene \"" + scene + "\" cannot be loaded: " + e.what());
        if (loadingPanel) loadingPanel->SetActive(false);
        co_return;
    }
    // A load that takes 0.5 s updates the bar at about 0, 0.2 and 0.4 s.
    while (!load->isDone()) {
        if (loadingBar) loadingBar->SetFillAmount(load->progress());
        co_await engine::WaitForSecondsRealtime(kProgressStep);
    }
    co_await engine::NextFrame{};
}

} // namespace game
