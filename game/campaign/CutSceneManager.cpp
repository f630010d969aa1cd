#include "game/campaign/CutSceneManager.h"

#include "engine/app/TraceLog.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/CanvasGroup.h"
#include "game/campaign/InGameController.h"
#include "game/hud/InGameUIController.h"
#include "game/shell/PrefKeys.h"

namespace game {

void CutSceneManager::Reflect(engine::TypeBuilder<CutSceneManager>& t) {
    t.Field("skipButton", &CutSceneManager::skipButton)
        .Field("isGamePlayCalled", &CutSceneManager::isGamePlayCalled)
        .Method("SkipButtonShow", &CutSceneManager::SkipButtonShow)
        .Method("StartGamePlay", &CutSceneManager::StartGamePlay);
}

void CutSceneManager::Awake() {
    if (skipButton) skipButton->SetActive(false);
    // A player who has seen a cut-scene before may skip this one.
    if (engine::PlayerPrefs::GetString(PrefKeys::IsCutScenePlayed) == "True") Invoke("SkipButtonShow", kSkipButtonDelay);
    engine::PlayerPrefs::SetString(PrefKeys::IsCutScenePlayed, "True");
    Invoke("StartGamePlay", kCutSceneLength);
    engine::TraceLog::Event("cutscene_start", {{"name", gameObject().name()}});
}

void CutSceneManager::Start() {
    // Every object of the scene is awake now, the level built and its objective
    // opened: hold play back behind the cut-scene until the hand-over.
    if (isGamePlayCalled) return;
    InGameController* controller = InGameController::Instance();
    if (!controller) return;
    // Hides the body and saves the camera distances, unless a target preview of the
    // level has done so already (saving again would keep the preview's distances).
    if (controller->Player && controller->Player->activeSelf()) controller->ShowTargetBeforeStart();
    controller->IsOnKitCanvas(false);
    if (controller->GameControls) controller->GameControls->gameObject().SetActive(false);
    // The objective types out again after the hand-over; until then it stays hidden.
    if (InGameUIController* hud = controller->ref_InGameUIController.get()) hud->DisableWaitForTap();
}

void CutSceneManager::SkipButtonShow() {
    if (!skipButton) return;
    skipButton->SetActive(true);
    engine::TraceLog::Event("cutscene_skip_shown", {{"name", gameObject().name()}});
}

void CutSceneManager::StartGamePlay() {
    if (isGamePlayCalled) return;
    isGamePlayCalled = true;
    CancelInvoke();
    engine::TraceLog::Event("cutscene_end", {{"name", gameObject().name()}});
    if (InGameController* controller = InGameController::Instance()) {
        controller->IsOnKitCanvas(true);
        controller->SkipOrLoadLevelAfterCutScene();
    }
    gameObject().SetActive(false);
    engine::Destroy(&gameObject(), kRemoveDelay);
}

} // namespace game
