/*
 * Adds the path mover to the type registry under the name "SplineMove".
 */
#include "kits/KitTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "kits/paths/SplineMove.h"

namespace kits {

void RegisterPathKitTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<SplineMove>("SplineMove");
}

} // namespace kits
