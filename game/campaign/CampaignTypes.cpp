#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "game/campaign/MissionManager.h"

namespace game {

void RegisterCampaignTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<MissionManager>("MissionManager");
}

} // namespace game
