#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"

namespace game {

// Component types of the team deathmatch: match manager, soldier naming and respawn, statistics board.
void RegisterDeathmatchTypes() {
    [[maybe_unused]] engine::TypeRegistry& r = engine::TypeRegistry::Get();
}

} // namespace game
