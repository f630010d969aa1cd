#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "game/weapons/WS_EnemySpawner.h"
#include "game/weapons/WS_Spawner.h"
#include "game/weapons/WS_Waypoint.h"
#include "game/weapons/WS_WaypointManager.h"
#include "game/weapons/WS_WaypointRider.h"
#include "game/weapons/demo/WS_BuyMenu.h"
#include "game/weapons/demo/WS_CameraFollower.h"
#include "game/weapons/demo/WS_FlashLight.h"
#include "game/weapons/demo/WS_MenuGUI.h"
#include "game/weapons/demo/WS_MouseLock.h"
#include "game/weapons/demo/WS_MouseLook2D.h"
#include "game/weapons/demo/WS_TankHUD.h"

namespace game {

// Component types of the weapon system: launchers, projectiles, damage, explosions, spawners, waypoints and the test scenes.
void RegisterWeaponsTypes() {
    [[maybe_unused]] engine::TypeRegistry& r = engine::TypeRegistry::Get();
    // Turret aim, spawners and waypoints.
    r.Register<WS_EnemySpawner>("WS_EnemySpawner");
    r.Register<WS_Spawner>("WS_Spawner");
    r.Register<WS_Waypoint>("WS_Waypoint");
    r.Register<WS_WaypointManager>("WS_WaypointManager");
    r.Register<WS_WaypointRider>("WS_WaypointRider");
    // The weapon test scenes.
    r.Register<WS_MenuGUI>("WS_MenuGUI");
    r.Register<WS_BuyMenu>("WS_BuyMenu");
    r.Register<WS_TankHUD>("WS_TankHUD");
    r.Register<WS_MouseLook2D>("WS_MouseLook2D");
    r.Register<WS_CameraFollower>("WS_CameraFollower");
    r.Register<WS_FlashLight>("WS_FlashLight");
    r.Register<WS_MouseLock>("WS_MouseLock");
}

} // namespace game
