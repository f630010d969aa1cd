/*
 * Enters the campaign's components in the engine's one shared type registry, each under a string
 * equal to its class name.
 */
#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "game/campaign/BombController.h"
#include "game/campaign/ButtonPulse.h"
#include "game/campaign/CutSceneManager.h"
#include "game/campaign/DestroyThis.h"
#include "game/campaign/EdgeClimbTriggerActivate.h"
#include "game/campaign/EnemiesActivator.h"
#include "game/campaign/ExplosionActivator.h"
#include "game/campaign/ExtractionPoint.h"
#include "game/campaign/HostageController.h"
#include "game/campaign/InGameController.h"
#include "game/campaign/Lightflicker.h"
#include "game/campaign/MissionManager.h"
#include "game/campaign/MissionSelection.h"
#include "game/campaign/SquadMemberSetter.h"
#include "game/campaign/_LevelManager.h"

namespace game {

// The strings are what level data is matched by: a template's "type": "BombController" has to
// equal the name given here, letter for letter, including the underscore of "_LevelManager" and
// the small f of "Lightflicker". Renaming a class therefore leaves existing data working as long
// as its string stays. A new campaign component needs its header included above and its own line
// in this list.
void RegisterCampaignTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<MissionManager>("MissionManager");
    r.Register<InGameController>("InGameController");
    r.Register<_LevelManager>("_LevelManager");
    r.Register<ExtractionPoint>("ExtractionPoint");
    r.Register<ButtonPulse>("ButtonPulse");
    r.Register<MissionSelection>("MissionSelection");
    r.Register<BombController>("BombController");
    r.Register<HostageController>("HostageController");
    r.Register<CutSceneManager>("CutSceneManager");
    r.Register<EdgeClimbTriggerActivate>("EdgeClimbTriggerActivate");
    r.Register<ExplosionActivator>("ExplosionActivator");
    r.Register<DestroyThis>("DestroyThis");
    r.Register<Lightflicker>("Lightflicker");
    r.Register<SquadMemberSetter>("SquadMemberSetter");
    r.Register<EnemiesActivator>("EnemiesActivator");
}

} // namespace game
