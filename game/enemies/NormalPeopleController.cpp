/*
 * Reflects a component with no fields or methods bound by name.
 */
#include "game/enemies/NormalPeopleController.h"

#include "engine/core/ComponentReflect.h"

namespace game {

void NormalPeopleController::Reflect(engine::TypeBuilder<NormalPeopleController>&) {}

} // namespace game
