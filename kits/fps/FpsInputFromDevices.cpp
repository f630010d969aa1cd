/*
 * Copies the engine's named axes and buttons into the FpsInput beside it on each Update, and does
 * nothing when there is none.
 */
#include "kits/fps/FpsInputFromDevices.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "kits/fps/FpsInput.h"

namespace kits {

void FpsInputFromDevices::Update() {
    FpsInput* in = GetComponent<FpsInput>();
    if (!in) return;
    using engine::Input;
    in->moveX = std::clamp(Input::GetAxis(horizontal_), -1.0f, 1.0f);
    in->moveY = std::clamp(Input::GetAxis(vertical_), -1.0f, 1.0f);
    // Unlike the move axes, look is not clamped: it is an amount of turning for the frame, and a
    // limit would cut off fast mouse movements.
    in->lookX = Input::GetAxis(mouseX_) * lookScale;
    in->lookY = Input::GetAxis(mouseY_) * lookScale;
    in->fire = Input::GetButton(fire_);
    in->firePressed = Input::GetButtonDown(fire_);
    in->zoom = Input::GetButton(zoom_);
    in->jump = Input::GetButtonDown(jump_);
    in->crouch = Input::GetButton(crouch_);
    in->sprint = Input::GetButton(sprint_);
    in->reload = Input::GetButtonDown(reload_);
    in->grenade = Input::GetButton(grenade_);
    in->nextWeapon = Input::GetButtonDown(next_);
}

} // namespace kits
