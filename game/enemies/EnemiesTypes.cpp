#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "game/enemies/Enemy_VahicleController.h"
#include "game/enemies/HeliController.h"

namespace game {

// Component types of enemy vehicles, helicopters, patrols, health bars and death sounds.
void RegisterEnemiesTypes() {
    [[maybe_unused]] engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<Enemy_VahicleController>("Enemy_VahicleController");
    r.Register<HeliController>("HeliController");
}

} // namespace game
