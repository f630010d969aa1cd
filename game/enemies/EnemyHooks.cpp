/*
 * Puts enemy reactions in front of the soldier kit's current hooks. Install takes the current set,
 * wraps its damage and death handlers and installs the result, so the health bar or death sound
 * reacts first and the earlier handler follows. One call is enough: wrapping the same hooks again
 * would run the reactions twice.
 */
#include "game/enemies/EnemyHooks.h"

#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "game/enemies/EnemyDeathSound.h"
#include "game/enemies/EnemyHealthBar.h"
#include "kits/soldiers/SoldierHooks.h"

namespace game {

void InstallEnemyHooks() { EnemyHooks::Install(); }

void EnemyHooks::Install() {
    kits::SoldierHooks hooks = kits::SoldierHooks::Current();
    // The handlers already in place (the level's bookkeeping) still run, after these.
    auto damaged = hooks.OnSoldierDamaged;
    // The earlier handler is captured by value, so it outlives this function, and it may be empty,
    // hence the test before the call.
    hooks.OnSoldierDamaged = [damaged](engine::GameObject& soldier, float left, float max) {
        OnSoldierDamaged(soldier, left, max);
        if (damaged) damaged(soldier, left, max);
    };
    auto died = hooks.OnSoldierDied;
    hooks.OnSoldierDied = [died](engine::GameObject& soldier, bool special, const std::string& killer) {
        OnSoldierDied(soldier);
        if (died) died(soldier, special, killer);
    };
    kits::SoldierHooks::Install(std::move(hooks));
}

void EnemyHooks::OnSoldierDamaged(engine::GameObject& soldier, float hitPointsLeft, float) {
    EnemyHealthBar* bar = soldier.GetComponent<EnemyHealthBar>();
    if (!bar || !bar->enabled()) return;
    bar->ShowHealthbar(hitPointsLeft);
    // Removing the bar also disables its component, so the enabled test above drops later hits.
    if (hitPointsLeft <= 0.0f) bar->DestroyHealthBar();
}

void EnemyHooks::OnSoldierDied(engine::GameObject& soldier) {
    if (EnemyDeathSound* sound = soldier.GetComponent<EnemyDeathSound>()) sound->PlayDeathAudio();
}

} // namespace game
