/*
 * Turns a stored release time into a return to the pool, destroying the object if there is no pool
 * or Despawn refuses it.
 */
#include "game/weapons/WeaponPoolLife.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/Scene.h"
#include "engine/time/Time.h"
#include "kits/pool/PoolManager.h"

namespace game {

void WeaponPoolLife::Reflect(engine::TypeBuilder<WeaponPoolLife>& t) { t.Field("releaseAt", &WeaponPoolLife::releaseAt); }

void WeaponPoolLife::LateUpdate() {
    if (engine::Time::time() < releaseAt) return;
    // Cleared before the despawn so the old time cannot trigger again.
    releaseAt = std::numeric_limits<double>::infinity();
    if (kits::PoolManager* pool = kits::PoolManager::Instance(); pool && pool->Despawn(&gameObject())) return;
    engine::Destroy(&gameObject());
}

} // namespace game
