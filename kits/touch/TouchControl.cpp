/*
 * Ties a control's enabled life to its registration with the router, and tracks which finger holds
 * it. The router calls Grab and Release, which wrap the subclass's TouchBegan and TouchEnded.
 */
#include "kits/touch/TouchControl.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "kits/touch/TouchControls.h"

namespace kits {

void TouchControl::OnEnable() { TouchControls::Get().Register(*this); }

void TouchControl::OnDisable() {
    Release();
    // Existing rather than Get, so that disabling a control never creates a router.
    if (TouchControls* router = TouchControls::Existing()) router->Unregister(*this);
}

bool TouchControl::Contains(glm::vec2 p) const {
    const auto* rect = GetComponent<engine::RectTransform>();
    return rect && rect->ScreenRect().Contains(p.x, p.y);
}

bool TouchControl::TakesTouches() const {
    if (!isActiveAndEnabled() || IsDestroying() || gameObject().IsDestroying()) return false;
    const engine::CanvasGroup::Effect effect = engine::CanvasGroup::Resolve(gameObject());
    return effect.interactable && effect.blocksRaycasts;
}

engine::InputState& TouchControl::Input() { return engine::Input::state(); }

void TouchControl::Grab(int finger, glm::vec2 p) {
    // Set before the callback, so a control disabled from inside TouchBegan still releases its
    // finger.
    finger_ = finger;
    TouchBegan(p);
}

void TouchControl::Release() {
    if (finger_ < 0) return;
    // Cleared before the callback, so a nested Release returns early and TouchEnded runs once per
    // grab.
    finger_ = -1;
    TouchEnded();
}

} // namespace kits
