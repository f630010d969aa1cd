/*
 * Enters the soldier kit's types in the engine's type registry, each under a string equal to its
 * class name. Authored data picks a type by that string, as the example in SoldierSquad.h does
 * with "type", so changing one breaks data that uses it.
 */
#include "kits/KitTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "kits/soldiers/AIDirector.h"
#include "kits/soldiers/AISoldier.h"
#include "kits/soldiers/NPCRegistry.h"
#include "kits/soldiers/SoldierHealth.h"
#include "kits/soldiers/SoldierSquad.h"
#include "kits/soldiers/SquadCaptain.h"
#include "kits/soldiers/SquadFollower.h"
#include "kits/soldiers/TrainingTarget.h"

namespace kits {

void RegisterSoldierKitTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<AISoldier>("AISoldier");
    r.Register<SoldierHealth>("SoldierHealth");
    r.Register<NPCRegistry>("NPCRegistry");
    r.Register<AIDirector>("AIDirector");
    r.Register<SoldierSquad>("SoldierSquad");
    r.Register<SquadCaptain>("SquadCaptain");
    r.Register<SquadFollower>("SquadFollower");
    r.Register<TrainingTarget>("TrainingTarget");
}

} // namespace kits
