#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "game/campaign/ButtonPulse.h"
#include "game/campaign/ExtractionPoint.h"
#include "game/campaign/InGameController.h"
#include "game/campaign/MissionManager.h"
#include "game/campaign/MissionSelection.h"
#include "game/campaign/_LevelManager.h"

namespace game {

void RegisterCampaignTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<MissionManager>("MissionManager");
    r.Register<InGameController>("InGameController");
    r.Register<_LevelManager>("_LevelManager");
    r.Register<ExtractionPoint>("ExtractionPoint");
    r.Register<ButtonPulse>("ButtonPulse");
    r.Register<MissionSelection>("MissionSelection");
}

} // namespace game
