/*
 * Turns the fire button and one axis into a shot and a sideways step each frame. The shot is
 * requested before the step, and a missing controller stops only the firing.
 */
#include "game/weapons/demo/WS_TankMover2D.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "game/weapons/WS_WeaponController.h"

namespace game {

namespace {
const engine::InputName kFire2D{"Fire1"};
const engine::InputName kHorizontal2D{"Horizontal"};
} // namespace

void WS_TankMover2D::Reflect(engine::TypeBuilder<WS_TankMover2D>& t) {
    t.Field("Speed", &WS_TankMover2D::Speed)
        .Field("TurnSpeed", &WS_TankMover2D::TurnSpeed)
        .Field("weapon", &WS_TankMover2D::weapon);
}

void WS_TankMover2D::Start() {
    if (!weapon) weapon = gameObject().GetComponentInChildren<WS_WeaponController>();
}

void WS_TankMover2D::Update() {
    if (engine::Input::GetButton(kFire2D) && weapon) weapon->LaunchWeapon();
    // A full axis at speed 20 steps 0.4 in a frame of 0.02 s; the axis's sign picks the direction.
    transform().Translate(glm::vec3(engine::Input::GetAxis(kHorizontal2D) * Speed * engine::Time::deltaTime(), 0, 0));
}

} // namespace game
