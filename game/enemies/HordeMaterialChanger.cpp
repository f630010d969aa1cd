/*
 * Gives the component an empty reflection: nothing to set or call by name.
 */
#include "game/enemies/HordeMaterialChanger.h"

#include "engine/core/ComponentReflect.h"

namespace game {

void HordeMaterialChanger::Reflect(engine::TypeBuilder<HordeMaterialChanger>&) {}

} // namespace game
