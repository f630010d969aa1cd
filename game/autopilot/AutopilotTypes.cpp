#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "game/autopilot/AutoplayDriver.h"

namespace game {

// Component types of the autopilot and the autoplay driver.
void RegisterAutopilotTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<AutoplayDriver>("AutoplayDriver");
}

} // namespace game
