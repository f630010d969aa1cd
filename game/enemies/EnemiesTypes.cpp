/*
 * Adds eight component classes to the shared type registry, each under a text name spelled exactly
 * like its class. The function keeps no state of its own and has to run before these types are
 * looked up by name. A new component of this group becomes known to the registry through one more
 * line here.
 */
#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "game/enemies/EnemyChar.h"
#include "game/enemies/EnemyDeathSound.h"
#include "game/enemies/EnemyHealthBar.h"
#include "game/enemies/HordeMaterialChanger.h"
#include "game/enemies/NormalPeopleController.h"
#include "game/enemies/Patrol.h"
#include "game/enemies/Enemy_VahicleController.h"
#include "game/enemies/HeliController.h"

namespace game {

// Component types of enemy vehicles, helicopters, patrols, health bars and death sounds.
void RegisterEnemiesTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<Patrol>("Patrol");
    r.Register<EnemyHealthBar>("EnemyHealthBar");
    r.Register<EnemyDeathSound>("EnemyDeathSound");
    r.Register<EnemyChar>("EnemyChar");
    r.Register<NormalPeopleController>("NormalPeopleController");
    r.Register<HordeMaterialChanger>("HordeMaterialChanger");
    r.Register<Enemy_VahicleController>("Enemy_VahicleController");
    r.Register<HeliController>("HeliController");
}

} // namespace game
