/*
 * Puts the three touch controls into the engine's shared type registry, each under the name that
 * content gives as its "type".
 */
#include "kits/KitTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "kits/touch/TouchButton.h"
#include "kits/touch/TouchJoystick.h"
#include "kits/touch/TouchPad.h"

namespace kits {

void RegisterTouchKitTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<TouchJoystick>("TouchJoystick");
    r.Register<TouchButton>("TouchButton");
    r.Register<TouchPad>("TouchPad");
}

} // namespace kits
