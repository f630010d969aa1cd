#include "kits/KitTypes.h"

#include "engine/registry/TypeRegistry.h"

namespace kits {

void RegisterSoldierKitTypes() {
    [[maybe_unused]] engine::TypeRegistry& r = engine::TypeRegistry::Get();
}

} // namespace kits
