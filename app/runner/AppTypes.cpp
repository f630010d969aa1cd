/*
 * Gathers the component types of all layers behind one call: engine, kits and game register their
 * own, then the demo controller is added by name.
 */
#include "app/runner/AppTypes.h"

#include "app/demo/DemoController.h"
#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "engine/runtime/EngineTypes.h"
#include "game/GameTypes.h"
#include "kits/KitTypes.h"

namespace app {

void RegisterAppTypes() {
    engine::RegisterEngineTypes();
    kits::RegisterKitTypes();
    game::RegisterGameTypes();
    engine::TypeRegistry::Get().Register<DemoController>("DemoController");
}

} // namespace app
