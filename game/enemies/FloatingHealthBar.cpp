/*
 * Builds, places and times a health bar for an owner that keeps the remaining time. Create
 * instantiates the panel and caches handles to it, its rectangle and its fill image; after that
 * the owner calls Tick each frame while the bar is displayed. Tick lets Place decide whether the
 * unit is in front of the camera and passes the answer to Show. Calls made before Create or after
 * Destroy find empty handles and change nothing on screen.
 */
#include "game/enemies/FloatingHealthBar.h"

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/campaign/InGameController.h"
#include "game/hud/InGameUIController.h"

namespace game {

engine::GameObject* FloatingHealthBar::panel() const { return panel_.get(); }
engine::Image* FloatingHealthBar::fill() const { return fill_.get(); }

bool FloatingHealthBar::Create(const engine::Template* barTemplate) {
    if (!barTemplate) return false;
    InGameUIController* hud = InGameController::FindHud();
    return Create(barTemplate, hud ? &hud->transform() : nullptr);
}

bool FloatingHealthBar::Create(const engine::Template* barTemplate, engine::Transform* parent) {
    if (!barTemplate) return false;
    engine::GameObject* bar = engine::Instantiate(barTemplate, parent);
    if (!bar) return false;
    // The handles are overwritten, so a previous bar has to be destroyed first or this object
    // loses track of it.
    panel_ = bar;
    rect_ = bar->GetComponent<engine::RectTransform>();
    // A panel without children is still accepted; its fill handle stays empty and SetFill does
    // nothing.
    if (bar->transform().childCount() > 0)
        fill_ = bar->transform().GetChild(0)->gameObject().GetComponent<engine::Image>();
    SetFill(1.0f);
    return true;
}

void FloatingHealthBar::Destroy() {
    if (engine::GameObject* bar = panel_.get()) engine::Destroy(bar);
    panel_ = nullptr;
    fill_ = nullptr;
    rect_ = nullptr;
}

void FloatingHealthBar::SetFill(float amount) {
    if (engine::Image* image = fill_.get()) image->SetFillAmount(amount);
}

void FloatingHealthBar::Show(bool visible) {
    // Tick calls this every frame, so the active state is set only when it changes.
    if (engine::GameObject* bar = panel_.get(); bar && bar->activeSelf() != visible) bar->SetActive(visible);
}

bool FloatingHealthBar::Place(const engine::Transform& unit, const glm::vec3& localOffset,
                              const glm::vec3& screenOffset) {
    engine::RectTransform* rect = rect_.get();
    const engine::Camera* camera = engine::Camera::main();
    // With nothing to place or no camera the answer is still true, so the bar stays visible where
    // it was.
    if (!rect || !camera) return true;
    // The panel spans its own rect around the point: its centre goes where the unit is seen.
    const glm::vec3 viewport = camera->WorldToViewportPoint(unit.TransformPoint(localOffset));
    // A depth of exactly 0 counts as behind the camera, and the negated test also rejects NaN.
    if (!(viewport.z > 0.0f)) return false;
    const engine::Rect own = rect->rect();
    // For a viewport point of (0.75, 0.5) and a panel of 800 by 600, this gives (0.25 * 800, 0 *
    // 600) = (200, 0) before the offset.
    const glm::vec3 local =
        glm::vec3((viewport.x - 0.5f) * own.width, (viewport.y - 0.5f) * own.height, 0.0f) + screenOffset;
    rect->SetAnchoredPosition(glm::vec2(local.x, local.y));
    return true;
}

bool FloatingHealthBar::Tick(float& timeLeft, float dt, const engine::Transform& unit, const glm::vec3& localOffset,
                             const glm::vec3& screenOffset) {
    timeLeft -= dt;
    Show(Place(unit, localOffset, screenOffset));
    if (timeLeft > 0.0f) return true;
    // Written through the reference, so the owner's timer is full again for the next showing.
    timeLeft = kShowTime;
    Show(false);
    return false;
}

} // namespace game
