#include "game/GameTypes.h"

#include "engine/registry/TypeRegistry.h"

namespace game {

void RegisterCampaignTypes() {
    [[maybe_unused]] engine::TypeRegistry& r = engine::TypeRegistry::Get();
}

} // namespace game
