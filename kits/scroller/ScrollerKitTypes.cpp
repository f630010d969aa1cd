/*
 * Registers PageScroller with the engine's type registry under the type name that scene data uses.
 */
#include "kits/KitTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "kits/scroller/PageScroller.h"

namespace kits {

void RegisterScrollerKitTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<PageScroller>("PageScroller");
}

} // namespace kits
