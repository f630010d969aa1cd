#include "game/weapons/SurvivalController.h"

#include <algorithm>
#include <string>

#include "engine/app/TraceLog.h"
#include "engine/content/SceneManager.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/weapons/SpawnPlacement.h"
#include "game/weapons/WS_EnemySpawner.h"
#include "kits/fps/FPSPlayer.h"

namespace game {

namespace {
const engine::SceneManager::Name kSurvivalScene{"ArabicScene"};
const engine::SceneManager::Name kSurvivalHome{"MainMenuUI"};
} // namespace

void SurvivalController::Reflect(engine::TypeBuilder<SurvivalController>& t) {
    t.Field("spawner", &SurvivalController::spawner)
        .Field("resultPanel", &SurvivalController::resultPanel)
        .Field("killsText", &SurvivalController::killsText)
        .Field("killCounter", &SurvivalController::killCounter)
        .Field("kills", &SurvivalController::kills)
        .Field("isOver", &SurvivalController::isOver)
        .Method("PlayerKilled", &SurvivalController::PlayerKilled)
        .Method("Replay", &SurvivalController::Replay)
        .Method("Home", &SurvivalController::Home);
}

void SurvivalController::Start() {
    if (resultPanel) resultPanel->SetActive(false);
    if (killCounter) killCounter->SetText("0");
}

void SurvivalController::CountKills() {
    WS_EnemySpawner* s = spawner.get();
    if (!s) return;
    // Spawned enemies leave the scene only by dying, so the ones gone are the kills.
    const int gone = s->numberOfSpawned - SpawnPlacement::LiveEnemies(enemies_);
    if (gone <= kills) return;
    kills = gone;
    if (killCounter) killCounter->SetText(std::to_string(kills));
}

void SurvivalController::Update() {
    if (isOver) return;
    CountKills();
    // The player's body comes from the scene's spawner point, so it is looked up until found.
    if (!player_) player_ = engine::Engine::Current().FindObjectOfType<kits::FPSPlayer>();
    if (player_ && player_->IsDead()) PlayerKilled();
}

void SurvivalController::PlayerKilled() {
    if (isOver) return;
    CountKills();
    isOver = true;
    if (WS_EnemySpawner* s = spawner.get()) s->SetEnabled(false);
    if (killsText) killsText->SetText(std::to_string(kills));
    if (resultPanel) resultPanel->SetActive(true);
    engine::TraceLog::Event("survival_over", {{"kills", kills}});
    engine::Time::SetTimeScale(0.0f);
}

void SurvivalController::Replay() {
    engine::Time::SetTimeScale(1.0f);
    engine::SceneManager::LoadScene(kSurvivalScene);
}

void SurvivalController::Home() {
    engine::Time::SetTimeScale(1.0f);
    engine::SceneManager::LoadScene(kSurvivalHome);
}

} // namespace game
