#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"

namespace game {

// Component types of the weapon system: launchers, projectiles, damage, explosions, spawners, waypoints and the test scenes.
void RegisterWeaponsTypes() {
    [[maybe_unused]] engine::TypeRegistry& r = engine::TypeRegistry::Get();
}

} // namespace game
