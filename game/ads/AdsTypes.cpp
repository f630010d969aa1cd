#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"

namespace game {

// Component types of advertising: the orchestrator, the network adapters and cross-promotion.
void RegisterAdsTypes() {
    [[maybe_unused]] engine::TypeRegistry& r = engine::TypeRegistry::Get();
}

} // namespace game
