/*
 * Exposes a slot's display name and kill count by field name.
 */
#include "game/deathmatch/SoldierStats.h"

#include "engine/core/ComponentReflect.h"

namespace game {

void SoldierStats::Reflect(engine::TypeBuilder<SoldierStats>& t) {
    t.Field("Name", &SoldierStats::Name).Field("kills", &SoldierStats::kills);
}

} // namespace game
