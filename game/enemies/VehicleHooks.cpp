/*
 * Routes the kit's object hits to the two vehicle controllers through one callback.
 */
#include "game/enemies/VehicleHooks.h"

#include "engine/core/GameObject.h"
#include "game/enemies/Enemy_VahicleController.h"
#include "game/enemies/HeliController.h"
#include "kits/combat/DamageInfo.h"
#include "kits/fps/FpsHooks.h"

namespace game {

void VehicleHooks::Install() {
    // Works on a copy of the current hooks and replaces one member, so handlers installed earlier
    // for other events survive.
    kits::FpsHooks hooks = *kits::FpsHooks::Current();
    hooks.onObjectHit = &VehicleHooks::OnObjectHit;
    kits::FpsHooks::Install(std::move(hooks));
}

// Returns true once a vehicle has taken the hit and false for other objects; a ground vehicle is
// tried first.
bool VehicleHooks::OnObjectHit(engine::GameObject& target, float amount, const kits::DamageInfo& damage) {
    if (Enemy_VahicleController* vehicle = target.GetComponent<Enemy_VahicleController>()) {
        vehicle->ApplyDamage(amount);
        return true;
    }
    if (HeliController* heli = target.GetComponent<HeliController>()) {
        const engine::GameObject* attacker = damage.attacker.get();
        heli->ApplyDamage(amount, glm::vec3(0.0f), attacker ? attacker->transform().position() : damage.point);
        return true;
    }
    return false;
}

} // namespace game
