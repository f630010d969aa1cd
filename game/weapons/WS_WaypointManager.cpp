/*
 * Start replaces whatever Waypoints held with handles to the markers found at that moment, so
 * markers created later are not added to the list.
 */
#include "game/weapons/WS_WaypointManager.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "game/weapons/WS_Waypoint.h"

namespace game {

void WS_WaypointManager::Reflect(engine::TypeBuilder<WS_WaypointManager>& t) {
    t.Field("Waypoints", &WS_WaypointManager::Waypoints);
}

void WS_WaypointManager::Start() {
    std::vector<WS_Waypoint*> found;
    engine::Engine::Current().FindObjectsOfType(found);
    Waypoints.assign(found.begin(), found.end());
}

} // namespace game
