/*
 * Times how long a button stays tappable and then has the Autopilot press it; a negative
 * shownSince_ means no wait is running.
 */
#include "game/autopilot/AutopilotTapper.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/autopilot/Autopilot.h"

namespace game {

bool AutopilotTapper::Shown(const engine::GameObject* button) {
    if (!button || button->IsDestroying() || !button->activeInHierarchy()) return false;
    const engine::Button* b = button->GetComponent<engine::Button>();
    return !b || b->IsInteractable();
}

bool AutopilotTapper::Step(Autopilot& pilot, engine::GameObject* button, double now, float delay) {
    // A different button never inherits the wait of the last one.
    if (button != button_.get()) {
        button_ = engine::Handle<engine::GameObject>(button);
        shownSince_ = -1.0;
    }
    if (!Shown(button)) {
        shownSince_ = -1.0;
        return false;
    }
    if (shownSince_ < 0.0) shownSince_ = now;
    if (now - shownSince_ < delay) return false;
    // Restarts the delay whether or not the tap lands.
    shownSince_ = -1.0;
    return pilot.TapHudButton(button_);
}

} // namespace game
