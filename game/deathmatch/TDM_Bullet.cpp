/*
 * Keeps the shooter's name on a bullet and exposes the field and its setter by name.
 */
#include "game/deathmatch/TDM_Bullet.h"

#include "engine/core/ComponentReflect.h"

namespace game {

void TDM_Bullet::SetKillerName(const std::string& name) { killerName = name; }

void TDM_Bullet::Reflect(engine::TypeBuilder<TDM_Bullet>& t) {
    t.Field("killerName", &TDM_Bullet::killerName).Method("SetKillerName", &TDM_Bullet::SetKillerName);
}

} // namespace game
