/*
 * Runs a campaign level from its authored record. Set-up counts the enemies and hides the waves,
 * StartLevel shows the current wave, and each EnemyDead lowers two counters, one for the level and
 * one for the current wave. The wave counter running out releases the next wave; the level counter
 * running out wins, unless a bomb, special targets or an extraction point decides instead.
 * CallSetInitialReference has to run before the first EnemyDead, because it fills both counters.
 * Screen updates go through InGameController and are skipped when there is none.
 */
#include "game/campaign/_LevelManager.h"

#include "engine/app/TraceLog.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/physics/components/Rigidbody.h"
#include "game/campaign/InGameController.h"
#include "game/hud/InGameUIController.h"
#include "kits/fps/FPSRigidBodyWalker.h"
#include "kits/soldiers/AIDirector.h"

namespace game {

void _LevelManager::_Level::Reflect(engine::TypeBuilder<_Level>& t) {
    t.Name("_LevelManager._Level")
        .Field("playerPos", &_Level::playerPos)
        .Field("ifPlayerStanding", &_Level::ifPlayerStanding)
        .Field("Enemies", &_Level::Enemies)
        .Field("nextWave", &_Level::nextWave)
        .Field("isSpecialTask", &_Level::isSpecialTask)
        .Field("totalSpecialTask", &_Level::totalSpecialTask)
        .Field("hasRGP", &_Level::hasRGP)
        .Field("hasRGPIn", &_Level::hasRGPIn)
        .Field("totalRGP", &_Level::totalRGP)
        .Field("ShowTargetOnStart", &_Level::ShowTargetOnStart)
        .Field("GoToExractionPoint", &_Level::GoToExractionPoint);
}

void _LevelManager::Reflect(engine::TypeBuilder<_LevelManager>& t) {
    t.Field("currentLevel", &_LevelManager::currentLevel)
        .Field("isToDefuseBomb", &_LevelManager::isToDefuseBomb)
        .Field("isRequiredSpeceficGun", &_LevelManager::isRequiredSpeceficGun)
        .Field("requiredGunName", &_LevelManager::requiredGunName)
        .Field("totalWaves", &_LevelManager::totalWaves)
        .Field("currentWave", &_LevelManager::currentWave)
        .Field("totalEnemies", &_LevelManager::totalEnemies)
        .Field("totalEnemiesLeft", &_LevelManager::totalEnemiesLeft)
        .Field("totalWaveEnemy", &_LevelManager::totalWaveEnemy)
        .Field("totalEnemeisKilled", &_LevelManager::totalEnemeisKilled)
        .Field("totalRGP", &_LevelManager::totalRGP)
        .Field("isAllEnemyRemoved", &_LevelManager::isAllEnemyRemoved)
        .Method("CallSetInitialReference", &_LevelManager::CallSetInitialReference)
        .Method("GetPlayerPos", &_LevelManager::GetPlayerPos)
        .Method("StartLevel", &_LevelManager::StartLevel)
        .Method("EnemyDead", &_LevelManager::EnemyDead)
        .Method("StartNextWave", &_LevelManager::StartNextWave)
        .Method("DisableAllEnemies", &_LevelManager::DisableAllEnemies)
        .Method("GetTotalEnemyLeft", &_LevelManager::GetTotalEnemyLeft)
        .Method("GetTotalEnemiesKilled", &_LevelManager::GetTotalEnemiesKilled)
        .Method("GetTotalEnemies", &_LevelManager::GetTotalEnemies)
        .Method("TotalRGP", &_LevelManager::TotalRGP)
        .Method("SetTotalRGP", &_LevelManager::SetTotalRGP);
}

void _LevelManager::ReportProblem(const std::string& text) {
    engine::Debug::LogError(text);
    engine::TraceLog::Event("level_error", {{"text", text}});
}

void _LevelManager::CallSetInitialReference() { SetIntialReference(); }

engine::GameObject* _LevelManager::GetPlayerPos() const { return currentLevel.playerPos.get(); }

int _LevelManager::ThresholdOf(int wave) {
    // The sign is tested before the cast, because a negative wave would turn into a huge index.
    // With nextWave {3, 5}, wave 1 gives 5 and wave 2 gives 0.
    if (wave >= 0 && static_cast<size_t>(wave) < currentLevel.nextWave.size())
        return currentLevel.nextWave[static_cast<size_t>(wave)];
    // A wave without a threshold releases the next one at the next kill, so the level
    // can still be played to its end (the mismatch was reported at set-up).
    return 0;
}

bool _LevelManager::RocketOfferedIn(int wave) {
    // A wave past the end of hasRGPIn counts as not offered, so a short list hides the button for
    // the later waves.
    return wave >= 0 && static_cast<size_t>(wave) < currentLevel.hasRGPIn.size() &&
           currentLevel.hasRGPIn[static_cast<size_t>(wave)];
}

void _LevelManager::SetIntialReference() {
    totalWaves = 0;
    currentWave = 0;
    totalEnemies = 0;
    totalEnemiesLeft = 0;
    totalWaveEnemy = 0;

    for (const auto& wave : currentLevel.Enemies) {
        // An empty handle adds no enemies but still counts as a wave, since totalWaves is the size
        // of the list.
        if (!wave) continue;
        // Each direct child counts as one enemy. A child that never reports a death would keep
        // totalEnemiesLeft above zero and elimination could not win.
        totalEnemies += static_cast<int>(wave->transform().children().size());
        wave->SetActive(false);
    }
    if (!gameObject().activeSelf()) gameObject().SetActive(true);

    // The flag is not reset with the counters, so running set-up again does not repeat the report.
    if (currentLevel.nextWave.size() != currentLevel.Enemies.size() && !shortListsReported_) {
        shortListsReported_ = true;
        ReportProblem("_LevelManager on \"" + gameObject().name() + "\": " +
                                std::to_string(currentLevel.Enemies.size()) + " waves but " +
                                std::to_string(currentLevel.nextWave.size()) + " thresholds");
    }
    totalEnemiesLeft = totalEnemies;
    totalWaves = static_cast<int>(currentLevel.Enemies.size());
    if (totalWaves > 0) totalWaveEnemy = ThresholdOf(0);
    // Elimination is tested when an enemy dies, so a level without enemies needs one of the other
    // goals to end. This only reports; set-up carries on.
    if (totalEnemies == 0 && !currentLevel.isSpecialTask && !currentLevel.GoToExractionPoint && !isToDefuseBomb)
        ReportProblem("_LevelManager on \"" + gameObject().name() + "\" has no enemies to end the level");

    InGameController* controller = InGameController::Instance();
    if (currentLevel.ShowTargetOnStart) {
        if (controller) controller->ShowTargetBeforeStart();
    } else if (controller && controller->BeginGamePanel) {
        controller->BeginGamePanel->SetActive(false);
    }

    if (currentLevel.ifPlayerStanding) {
        if (controller)
            if (InGameUIController* hud = controller->ref_InGameUIController.get(); hud && hud->JoyStick)
                hud->JoyStick->SetActive(false);
        // The freeze is delayed and runs as a coroutine, so the rest of set-up does not wait for
        // it.
        StartCoroutine(FreezeStandingPlayer());
    }

    if (currentLevel.hasRGP) {
        totalRGP = currentLevel.totalRGP;
        if (controller) {
            controller->SetTotalRPGForCurrentWave(totalRGP);
            controller->ShowRPGButton(RocketOfferedIn(0));
        }
    }

    if (controller) controller->UpdateTotalEnemyText(totalEnemeisKilled);
}

engine::Routine _LevelManager::FreezeStandingPlayer() {
    co_await engine::WaitForSeconds(kStandingFreezeDelay);
    // Controller and player are looked up after the wait, not before it, because either may have
    // gone in the meantime.
    InGameController* controller = InGameController::Instance();
    engine::GameObject* player = controller ? controller->Player.get() : nullptr;
    if (!player) co_return;
    if (auto* body = player->GetComponent<engine::Rigidbody>())
        body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    // The kit's body walks with a character controller: freezing it holds it in place.
    if (auto* walker = player->GetComponent<kits::FPSRigidBodyWalker>()) walker->SetFrozen(true);
}

void _LevelManager::StartLevel() {
    if (currentLevel.ShowTargetOnStart) currentLevel.ShowTargetOnStart->SetActive(false);
    // Until StartNextWave has run, the index is 0 and the first wave appears. An index outside the
    // list or an empty handle shows nothing.
    if (currentWave >= 0 && currentWave < static_cast<int>(currentLevel.Enemies.size()))
        if (engine::GameObject* wave = currentLevel.Enemies[static_cast<size_t>(currentWave)].get())
            wave->SetActive(true);
}

void _LevelManager::EnemyDead(bool isSpecialTask) {
    // Counters and kill text come first, so a special target's death also counts as an ordinary
    // kill before the win conditions are tested.
    totalEnemiesLeft -= 1;
    totalWaveEnemy -= 1;
    totalEnemeisKilled += 1;
    InGameController* controller = InGameController::Instance();
    if (controller) controller->UpdateTotalEnemyText(totalEnemeisKilled);

    if (isSpecialTask && currentLevel.isSpecialTask) {
        currentLevel.totalSpecialTask -= 1;
        // With totalSpecialTask at 2, the second special death wins at once, even with other
        // enemies alive. The return keeps the same death from also winning by elimination or
        // releasing a wave.
        if (currentLevel.totalSpecialTask <= 0 && !isToDefuseBomb) {
            if (controller) controller->MissionComplete();
            return;
        }
    }

    // The level's total is tested before the wave's, so the last enemy's death ends the level
    // instead of asking for another wave.
    if (totalEnemiesLeft <= 0) {
        // Elimination wins only a level that waits for nothing else.
        if (!currentLevel.isSpecialTask && !isToDefuseBomb && !currentLevel.GoToExractionPoint && controller)
            controller->MissionComplete();
    } else if (totalWaveEnemy <= 0) {
        // Waves of 4 and 6 enemies with thresholds {3, 6}: the third kill brings the wave counter
        // to 0 and releases wave 1, while one enemy of wave 0 is still alive and 7 are left in
        // total.
        StartNextWave();
    }
}

void _LevelManager::StartNextWave() {
    // The index moves on even past the last wave; the test against totalWaves then keeps it from
    // reaching outside Enemies.
    currentWave += 1;
    if (currentWave >= totalWaves) return;
    totalWaveEnemy = ThresholdOf(currentWave);
    if (engine::GameObject* wave = currentLevel.Enemies[static_cast<size_t>(currentWave)].get()) wave->SetActive(true);
    if (currentLevel.hasRGP)
        if (InGameController* controller = InGameController::Instance())
            controller->ShowRPGButton(RocketOfferedIn(currentWave));
}

void _LevelManager::DisableAllEnemies() {
    // Works once per component, since the flag is not cleared here. The wave objects stay as they
    // are; only the director is told to drop its targets.
    if (isAllEnemyRemoved) return;
    isAllEnemyRemoved = true;
    if (kits::AIDirector* director = kits::AIDirector::Instance()) director->DropAllTargets();
}

} // namespace game
