#include "game/enemies/EnemyHealthBar.h"

#include "engine/content/Resources.h"
#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/graphics/Camera.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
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
    InGameUIController* hudController = InGameController::FindHud();
    engine::Transform* hud = hudController ? &hudController->transform() : nullptr;
    if (!hud) return;  // no HUD in this scene: the soldier fights without a bar
    engine::GameObject* panel = engine::Instantiate(EnemyHealthObj, hud);
    if (!panel) return;
    HealthBarPanel = panel;
    panelRect_ = panel->GetComponent<engine::RectTransform>();
    if (panel->transform().childCount() > 0)
        HealthBar = panel->transform().GetChild(0)->gameObject().GetComponent<engine::Image>();
    if (engine::Image* fill = HealthBar.get()) fill->SetFillAmount(1.0f);
}

void EnemyHealthBar::SetTotalHealth(float health) { TotalHealth = health; }

void EnemyHealthBar::ShowHealthbar(float health) {
    if (health > 0.0f) {
        displayHealth = true;
        disalbeHealth = kShowTime;
        if (engine::Image* fill = HealthBar.get()) fill->SetFillAmount(health / TotalHealth);
    } else if (engine::Image* fill = HealthBar.get()) {
        fill->SetFillAmount(0.0f);
    }
}

void EnemyHealthBar::DestroyHealthBar() {
    displayHealth = false;
    if (engine::GameObject* panel = HealthBarPanel.get()) engine::Destroy(panel);
    SetEnabled(false);
}

void EnemyHealthBar::OnDestroy() {
    if (engine::GameObject* panel = HealthBarPanel.get()) engine::Destroy(panel);
}

engine::GameObject* EnemyHealthBar::panel() const { return HealthBarPanel.get(); }

void EnemyHealthBar::Update() {
    if (!displayHealth) return;
    disalbeHealth -= engine::Time::deltaTime();
    engine::GameObject* bar = HealthBarPanel.get();
    if (bar && !bar->activeSelf()) bar->SetActive(true);
    PlaceOnScreen();
    if (disalbeHealth <= 0.0f) {
        disalbeHealth = kShowTime;
        if (bar) bar->SetActive(false);
        displayHealth = false;
    }
}

void EnemyHealthBar::PlaceOnScreen() {
    engine::RectTransform* rect = panelRect_.get();
    const engine::Camera* camera = engine::Camera::main();
    if (!rect || !camera) return;
    // The panel spans its own rect around the point: its centre goes where the soldier is seen.
    const glm::vec3 viewport = camera->WorldToViewportPoint(transform().TransformPoint(localOffset));
    const engine::Rect own = rect->rect();
    const glm::vec3 place((viewport.x - 0.5f) * own.width, (viewport.y - 0.5f) * own.height, 0.0f);
    const glm::vec3 at = place + screenOffset;
    rect->SetAnchoredPosition({at.x, at.y});
}

} // namespace game
