#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "game/autopilot/Autopilot.h"
#include "game/autopilot/AutopilotGoals.h"
#include "game/autopilot/AutoplayDriver.h"

namespace game {

// Component types of the autopilot and the autoplay driver.
void RegisterAutopilotTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<Autopilot>("Autopilot");
    r.Register<AutoplayDriver>("AutoplayDriver");
    r.Register<AutopilotGoals>("AutopilotGoals");
}

} // namespace game
