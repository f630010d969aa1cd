/*
 * Registers the component classes of the weapon system with the engine's type registry, pairing
 * each class with a string name. RegisterWeaponsTypes keeps no state of its own; its whole effect
 * is on the registry that Get returns. A new component needs its header in the include list,
 * because Register takes the class as a template argument, and a line of its own in the function.
 * Each string repeats its class name exactly, so renaming a class means deciding what happens to
 * the string as well.
 */
#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "game/weapons/WS_ChainDamage.h"
#include "game/weapons/WS_Damage.h"
#include "game/weapons/WS_DamageManager.h"
#include "game/weapons/WS_EnemyDead.h"
#include "game/weapons/WS_Explosion.h"
#include "game/weapons/WS_ExplosionObject.h"
#include "game/weapons/WS_MoverBullet.h"
#include "game/weapons/WS_MoverMissile.h"
#include "game/weapons/WS_RayShoot.h"
#include "game/weapons/WS_WeaponController.h"
#include "game/weapons/WS_WeaponLauncher.h"
#include "game/weapons/WeaponBase.h"
#include "game/weapons/WS_WeaponBase.h"
#include "game/weapons/WeaponPoolLife.h"
#include "game/weapons/SurvivalController.h"
#include "game/weapons/WS_AILook.h"
#include "game/weapons/WS_EnemySpawner.h"
#include "game/weapons/WS_Spawner.h"
#include "game/weapons/WS_Waypoint.h"
#include "game/weapons/WS_WaypointManager.h"
#include "game/weapons/WS_WaypointRider.h"
#include "game/weapons/demo/WS_BuyMenu.h"
#include "game/weapons/demo/WS_CameraFollower.h"
#include "game/weapons/demo/WS_FlashLight.h"
#include "game/weapons/demo/WS_GunHanddle.h"
#include "game/weapons/demo/WS_MenuGUI.h"
#include "game/weapons/demo/WS_MouseLock.h"
#include "game/weapons/demo/WS_MouseLook2D.h"
#include "game/weapons/demo/WS_TankHUD.h"
#include "game/weapons/demo/WS_TankMover.h"
#include "game/weapons/demo/WS_TankMover2D.h"

namespace game {

// Component types of the weapon system: launchers, projectiles, damage, explosions, spawners, waypoints and the test scenes.
void RegisterWeaponsTypes() {
    // Held by reference so that the registrations reach the shared registry and not a local copy.
    [[maybe_unused]] engine::TypeRegistry& r = engine::TypeRegistry::Get();
    // The two bases carry the fields their derived types share.
    r.Register<WeaponBase>("WeaponBase");
    r.Register<WS_WeaponBase>("WS_WeaponBase");
    // Derives from WeaponBase, whose own Reflect lists the owner, target, tag and torque fields.
    r.Register<WS_WeaponLauncher>("WS_WeaponLauncher");
    r.Register<WS_WeaponController>("WS_WeaponController");
    r.Register<WS_Damage>("WS_Damage");
    r.Register<WS_ChainDamage>("WS_ChainDamage");
    r.Register<WS_DamageManager>("WS_DamageManager");
    r.Register<WS_EnemyDead>("WS_EnemyDead");
    r.Register<WS_Explosion>("WS_Explosion");
    r.Register<WS_ExplosionObject>("WS_ExplosionObject");
    r.Register<WS_MoverBullet>("WS_MoverBullet");
    r.Register<WS_MoverMissile>("WS_MoverMissile");
    r.Register<WS_RayShoot>("WS_RayShoot");
    // WeaponPool adds this component in code to objects that lack it; its Reflect exposes
    // releaseAt.
    r.Register<WeaponPoolLife>("WeaponPoolLife");
    // Turret aim, spawners and waypoints.
    r.Register<WS_AILook>("WS_AILook");
    r.Register<WS_EnemySpawner>("WS_EnemySpawner");
    r.Register<WS_Spawner>("WS_Spawner");
    r.Register<WS_Waypoint>("WS_Waypoint");
    r.Register<WS_WaypointManager>("WS_WaypointManager");
    r.Register<WS_WaypointRider>("WS_WaypointRider");
    // The survival scene.
    r.Register<SurvivalController>("SurvivalController");
    // The weapon test scenes.
    r.Register<WS_MenuGUI>("WS_MenuGUI");
    // Its Reflect exposes the SelectTower method as well as fields.
    r.Register<WS_BuyMenu>("WS_BuyMenu");
    r.Register<WS_TankHUD>("WS_TankHUD");
    r.Register<WS_TankMover>("WS_TankMover");
    r.Register<WS_TankMover2D>("WS_TankMover2D");
    // The doubled d is in both the class name and the string, so keep the two spelled alike.
    r.Register<WS_GunHanddle>("WS_GunHanddle");
    r.Register<WS_MouseLook2D>("WS_MouseLook2D");
    r.Register<WS_CameraFollower>("WS_CameraFollower");
    r.Register<WS_FlashLight>("WS_FlashLight");
    r.Register<WS_MouseLock>("WS_MouseLock");
}

} // namespace game
