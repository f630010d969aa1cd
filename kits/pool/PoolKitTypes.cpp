/*
 * Puts PoolManager into the engine's type registry under the name that content gives as its
 * "type".
 */
#include "kits/KitTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "kits/pool/PoolManager.h"

namespace kits {

void RegisterPoolKitTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<PoolManager>("PoolManager");
}

} // namespace kits
