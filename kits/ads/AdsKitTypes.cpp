/*
 * Adds the simulated ad network to the shared type registry under its class name.
 */
#include "kits/KitTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "kits/ads/SimulatedAdNetwork.h"

namespace kits {

void RegisterAdsKitTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<SimulatedAdNetwork>("SimulatedAdNetwork");
}

} // namespace kits
