/*
 * Turns the fire button and two axes into a shot, a turn and a step each frame. The controller is
 * looked up in Start unless already set, and driving works without one.
 */
#include "game/weapons/demo/WS_TankMover.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "game/weapons/WS_WeaponController.h"

namespace game {

namespace {
const engine::InputName kFire{"Fire1"};
const engine::InputName kHorizontal{"Horizontal"};
const engine::InputName kVertical{"Vertical"};
} // namespace

void WS_TankMover::Reflect(engine::TypeBuilder<WS_TankMover>& t) {
    t.Field("Speed", &WS_TankMover::Speed).Field("TurnSpeed", &WS_TankMover::TurnSpeed).Field("weapon", &WS_TankMover::weapon);
}

void WS_TankMover::Start() {
    if (!weapon) weapon = gameObject().GetComponentInChildren<WS_WeaponController>();
}

void WS_TankMover::Update() {
    if (engine::Input::GetButton(kFire) && weapon) weapon->LaunchWeapon();
    const float dt = engine::Time::deltaTime();
    engine::Transform& self = transform();
    // Scaling by dt keeps the rate independent of the frame rate: a full axis at 100 degrees per
    // second turns 2 degrees in 0.02 s.
    self.Rotate(glm::vec3(0.0f, engine::Input::GetAxis(kHorizontal) * TurnSpeed * dt, 0.0f));
    // forward() is read after the turn, so the step follows the new heading.
    self.Translate(self.forward() * (engine::Input::GetAxis(kVertical) * Speed * dt));
}

} // namespace game
