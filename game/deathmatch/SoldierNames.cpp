/*
 * Binds the list of names to the data field "Names".
 */
#include "game/deathmatch/SoldierNames.h"

#include "engine/core/ComponentReflect.h"

namespace game {

void SoldierNames::Reflect(engine::TypeBuilder<SoldierNames>& t) { t.Field("Names", &SoldierNames::Names); }

} // namespace game
