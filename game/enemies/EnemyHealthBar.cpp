/*
 * Ties a soldier's health to a FloatingHealthBar. Start sets the total and builds the bar,
 * ShowHealthbar turns each hit into a fill and restarts the timer, and Update lets the bar count
 * that timer down while displayHealth is set. DestroyHealthBar ends the cycle by removing the bar
 * and disabling the component.
 */
#include "game/enemies/EnemyHealthBar.h"

#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"
#include "game/campaign/InGameController.h"
#include "game/hud/InGameUIController.h"
#include "kits/soldiers/SoldierHealth.h"

namespace game {

void EnemyHealthBar::Reflect(engine::TypeBuilder<EnemyHealthBar>& t) {
    t.Field("EnemyHealthObj", &EnemyHealthBar::EnemyHealthObj)
        .Field("HealthBar", &EnemyHealthBar::HealthBar)
        .Field("localOffset", &EnemyHealthBar::localOffset)
        .Field("screenOffset", &EnemyHealthBar::screenOffset)
        .Field("HealthBarPanel", &EnemyHealthBar::HealthBarPanel)
        .Field("TotalHealth", &EnemyHealthBar::TotalHealth)
        .Field("displayHealth", &EnemyHealthBar::displayHealth)
        .Field("disalbeHealth", &EnemyHealthBar::disalbeHealth)
        .Method("SetTotalHealth", &EnemyHealthBar::SetTotalHealth)
        .Method("ShowHealthbar", &EnemyHealthBar::ShowHealthbar)
        .Method("DestroyHealthBar", &EnemyHealthBar::DestroyHealthBar);
}

void EnemyHealthBar::Start() {
    // The bar's total is the soldier's full health, so its fill is health over maximum.
    if (auto* health = GetComponent<kits::SoldierHealth>()) SetTotalHealth(health->maxHitPoints);
    if (!EnemyHealthObj) return;
    InGameUIController* hud = InGameController::FindHud();
    if (!hud) return;  // no HUD in this scene: the soldier fights without a bar
    // If the bar can't be built, both public handles stay as they are, and later fill, show and
    // destroy calls find no object and do nothing.
    if (!bar_.Create(EnemyHealthObj.tmpl, &hud->transform())) return;
    HealthBarPanel = bar_.panelHandle();
    HealthBar = bar_.fillHandle();
}

void EnemyHealthBar::SetTotalHealth(float health) { TotalHealth = health; }

void EnemyHealthBar::ShowHealthbar(float health) {
    if (health > 0.0f) {
        displayHealth = true;
        // Each hit restarts the full time, so hits in quick succession keep the bar up without a
        // gap.
        disalbeHealth = kShowTime;
        bar_.SetFill(health / TotalHealth);
    } else {
        // At zero health the bar is only emptied; neither the timer nor displayHealth is touched.
        bar_.SetFill(0.0f);
    }
}

void EnemyHealthBar::DestroyHealthBar() {
    displayHealth = false;
    bar_.Destroy();
    SetEnabled(false);
}

// Harmless after DestroyHealthBar, since the bar's handles are already cleared by then.
void EnemyHealthBar::OnDestroy() { bar_.Destroy(); }

engine::GameObject* EnemyHealthBar::panel() const { return HealthBarPanel.get(); }

void EnemyHealthBar::Update() {
    if (displayHealth)
        displayHealth = bar_.Tick(disalbeHealth, engine::Time::deltaTime(), transform(), localOffset, screenOffset);
}

} // namespace game
