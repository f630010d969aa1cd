/*
 * Enters two player-side types in the engine's shared type registry, each under a string spelled
 * like its class.
 */
#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "game/player/FPSWeaponShellHandle.h"
#include "game/player/InputControl.h"

namespace game {

void RegisterPlayerTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<InputControl>("InputControl");
    r.Register<FPSWeaponShellHandle>("FPSWeaponShellHandle");
}

} // namespace game
