/*
 * Registers the tween runner component with the engine's shared type registry under its class
 * name.
 */
#include "kits/KitTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "kits/tween/TweenRunner.h"

namespace kits {

void RegisterTweenKitTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<TweenRunner>("TweenRunner");
}

} // namespace kits
