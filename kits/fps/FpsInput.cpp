/*
 * Resets the player's input to rest and exposes its fields, and the reset itself, to reflection.
 */
#include "kits/fps/FpsInput.h"
#include "engine/core/ComponentReflect.h"

namespace kits {

// Also drops fireHold, which FpsInputFromDevices does not write, so auto-fire stays off until the
// game sets it again. A new input field has to be added here too, or it would outlast the reset.
void FpsInput::Clear() {
    moveX = moveY = lookX = lookY = 0.0f;
    fire = firePressed = reload = zoom = crouch = jump = sprint = grenade = nextWeapon = fireHold = false;
}

void FpsInput::Reflect(engine::TypeBuilder<FpsInput>& t) {
    t.Field("moveX", &FpsInput::moveX)
        .Field("moveY", &FpsInput::moveY)
        .Field("lookX", &FpsInput::lookX)
        .Field("lookY", &FpsInput::lookY)
        .Field("fire", &FpsInput::fire)
        .Field("firePressed", &FpsInput::firePressed)
        .Field("reload", &FpsInput::reload)
        .Field("zoom", &FpsInput::zoom)
        .Field("crouch", &FpsInput::crouch)
        .Field("jump", &FpsInput::jump)
        .Field("sprint", &FpsInput::sprint)
        .Field("grenade", &FpsInput::grenade)
        .Field("nextWeapon", &FpsInput::nextWeapon)
        .Field("fireHold", &FpsInput::fireHold)
        .Method("Clear", &FpsInput::Clear);
}

} // namespace kits
