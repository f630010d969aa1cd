/*
 * Keeps the score of a survival round and ends it. Each Update first runs CountKills, which
 * compares the enemies remembered in tracked_ with those still alive, then looks for the player
 * and calls PlayerKilled once it is dead. PlayerKilled settles kills and reward, sets isOver so
 * that Update stops, and freezes time. Replay and Home start time again and load a scene.
 */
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
#include "game/economy/StoreManager.h"
#include "game/shell/SceneNames.h"
#include "game/weapons/WS_EnemyDead.h"
#include "game/weapons/WS_EnemySpawner.h"
#include "kits/fps/FPSPlayer.h"

namespace game {

namespace {
const engine::SceneManager::Name kSurvivalScene{"ArabicScene"};
// The live count that limits WS_EnemySpawner goes by the same tag, so the two must change
// together.
constexpr const char* kSurvivalEnemyTag = "Enemy";
} // namespace

void SurvivalController::Reflect(engine::TypeBuilder<SurvivalController>& t) {
    t.Field("spawner", &SurvivalController::spawner)
        .Field("resultPanel", &SurvivalController::resultPanel)
        .Field("killsText", &SurvivalController::killsText)
        .Field("rewardText", &SurvivalController::rewardText)
        .Field("killCounter", &SurvivalController::killCounter)
        .Field("kills", &SurvivalController::kills)
        .Field("reward", &SurvivalController::reward)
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
    // Enemies seen alive are remembered with their money; the ones gone since died.
    bool changed = false;
    // The index stays put after a removal, because the last entry has just moved into that slot
    // and must be tested too: with A, a dead B and C, C lands at index 1 and is checked next.
    for (size_t i = 0; i < tracked_.size();) {
        if (tracked_[i].enemy) {
            ++i;
            continue;
        }
        ++kills;
        reward += tracked_[i].money;
        tracked_[i] = tracked_.back();
        tracked_.pop_back();
        changed = true;
    }
    enemies_.clear();
    engine::Engine::Current().FindAllWithTag(kSurvivalEnemyTag, enemies_);
    for (engine::GameObject* e : enemies_) {
        bool known = false;
        for (const Tracked& t : tracked_) known = known || t.enemy.get() == e;
        if (known) continue;
        const WS_EnemyDead* pay = e->GetComponent<WS_EnemyDead>();
        // The money is copied while the enemy lives, since its WS_EnemyDead cannot be read once it
        // is gone. Without that component the kill still counts but earns 0.
        tracked_.push_back({e, pay ? pay->MoneyPlus : 0});
    }
    enemies_.clear();
    if (changed && killCounter) killCounter->SetText(std::to_string(kills));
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
    // Counted before the payout, so kills since the last Update are included when this is called
    // by name. Called from Update, it finds nothing new.
    CountKills();
    isOver = true;
    if (WS_EnemySpawner* s = spawner.get()) s->SetEnabled(false);
    if (StoreManager* wallet = StoreManager::Instance(); wallet && reward > 0) wallet->addCoins(reward);
    if (killsText) killsText->SetText(std::to_string(kills));
    if (rewardText) rewardText->SetText(std::to_string(reward));
    if (resultPanel) resultPanel->SetActive(true);
    engine::TraceLog::Event("survival_over", {{"kills", kills}, {"reward", reward}});
    engine::Time::SetTimeScale(0.0f);
}

void SurvivalController::Replay() {
    // PlayerKilled left time stopped; it must run again or the new scene would start frozen.
    engine::Time::SetTimeScale(1.0f);
    engine::SceneManager::LoadScene(kSurvivalScene);
}

void SurvivalController::Home() {
    engine::Time::SetTimeScale(1.0f);
    engine::SceneManager::LoadScene(kMainMenuScene);
}

} // namespace game
