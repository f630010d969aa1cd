/*
 * Registers the first-person kit's components with the engine's type registry, each under its
 * class name.
 */
#include "kits/KitTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "kits/fps/ClimbableEdge.h"
#include "kits/fps/CrosshairGui.h"
#include "kits/fps/ExplosiveObject.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/fps/FPSRigidBodyWalker.h"
#include "kits/fps/FpsInput.h"
#include "kits/fps/FpsInputFromDevices.h"
#include "kits/fps/FpsPlayerSpawner.h"
#include "kits/fps/GrenadeObject.h"
#include "kits/fps/PlayerWeapons.h"
#include "kits/fps/SmoothMouseLook.h"
#include "kits/fps/WeaponBehavior.h"

namespace kits {

// Has to run before anything looks these types up by name. A new kit component needs its include
// above and its own line here. The string is the name the registry knows the type by, so renaming
// a class does not require changing it, while changing the string breaks lookups by the old name.
void RegisterFpsKitTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<FPSPlayer>("FPSPlayer");
    r.Register<FpsInput>("FpsInput");
    r.Register<FpsInputFromDevices>("FpsInputFromDevices");
    r.Register<FpsPlayerSpawner>("FpsPlayerSpawner");
    r.Register<FPSRigidBodyWalker>("FPSRigidBodyWalker");
    r.Register<SmoothMouseLook>("SmoothMouseLook");
    r.Register<PlayerWeapons>("PlayerWeapons");
    r.Register<WeaponBehavior>("WeaponBehavior");
    r.Register<GrenadeObject>("GrenadeObject");
    r.Register<ExplosiveObject>("ExplosiveObject");
    r.Register<CrosshairGui>("CrosshairGui");
    r.Register<ClimbableEdge>("ClimbableEdge");
}

} // namespace kits
