/*
 * Gives EnemyChar an empty reflection, so it exposes no fields or methods.
 */
#include "game/enemies/EnemyChar.h"

#include "engine/core/ComponentReflect.h"

namespace game {

void EnemyChar::Reflect(engine::TypeBuilder<EnemyChar>&) {}

} // namespace game
