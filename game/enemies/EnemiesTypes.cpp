#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"

namespace game {

// Component types of enemy vehicles, helicopters, patrols, health bars and death sounds.
void RegisterEnemiesTypes() {
    [[maybe_unused]] engine::TypeRegistry& r = engine::TypeRegistry::Get();
}

} // namespace game
