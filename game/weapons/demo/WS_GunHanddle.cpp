/*
 * Passes held buttons on to a weapon controller, found once in Start unless one was set before;
 * while there is none, Update does nothing.
 */
#include "game/weapons/demo/WS_GunHanddle.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "game/weapons/WS_WeaponController.h"

namespace game {

namespace {
const engine::InputName kGunFire{"Fire1"};
const engine::InputName kGunSwitch{"Fire2"};
} // namespace

void WS_GunHanddle::Reflect(engine::TypeBuilder<WS_GunHanddle>& t) { t.Field("weapon", &WS_GunHanddle::weapon); }

void WS_GunHanddle::Start() {
    if (!weapon) weapon = gameObject().GetComponentInChildren<WS_WeaponController>();
}

void WS_GunHanddle::Update() {
    if (!weapon) return;
    // Firing comes before switching, so with both held the shot goes to the launcher that was
    // current when Update began.
    if (engine::Input::GetButton(kGunFire)) weapon->LaunchWeapon();
    if (engine::Input::GetButton(kGunSwitch)) weapon->SwitchWeapon();
}

} // namespace game
