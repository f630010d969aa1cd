#include "kits/KitTypes.h"

#include "engine/registry/TypeRegistry.h"

namespace kits {

void RegisterPoolKitTypes() {
    [[maybe_unused]] engine::TypeRegistry& r = engine::TypeRegistry::Get();
}

} // namespace kits
