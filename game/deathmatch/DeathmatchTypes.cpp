/*
 * Makes the deathmatch components known to the type registry by name, so that scene data can refer
 * to them.
 */
#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "game/deathmatch/SoldierNames.h"
#include "game/deathmatch/SoldierStats.h"
#include "game/deathmatch/TDM_Bullet.h"
#include "game/deathmatch/TDM_Handler.h"
#include "game/deathmatch/TDM_Manager.h"
#include "game/deathmatch/TDM_NameHandler.h"
#include "game/deathmatch/TDM_Stats.h"

namespace game {

// Component types of the team deathmatch: match manager, soldier naming and respawn, statistics board.
void RegisterDeathmatchTypes() {
    // The strings are the "type" values of scene objects, as in {"type": "SoldierNames"}, so
    // changing one here means changing the data that uses it.
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<TDM_Manager>("TDM_Manager");
    r.Register<TDM_Handler>("TDM_Handler");
    r.Register<TDM_NameHandler>("TDM_NameHandler");
    r.Register<TDM_Bullet>("TDM_Bullet");
    r.Register<SoldierNames>("SoldierNames");
    r.Register<SoldierStats>("SoldierStats");
    r.Register<TDM_Stats>("TDM_Stats");
}

} // namespace game
