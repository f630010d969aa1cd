#include "game/GameTypes.h"

#include "engine/registry/TypeRegistry.h"

namespace game {

void RegisterMenuTypes() {
    [[maybe_unused]] engine::TypeRegistry& r = engine::TypeRegistry::Get();
}

} // namespace game
