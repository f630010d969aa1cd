#include "game/GameTypes.h"

#include "engine/registry/TypeRegistry.h"

namespace game {

void RegisterEconomyTypes() {
    [[maybe_unused]] engine::TypeRegistry& r = engine::TypeRegistry::Get();
}

} // namespace game
