#pragma once
// Calls bound in content to a path mover's arrival at one waypoint.
//   {"waypoint": 3, "calls": [{"target": "Tank", "method": "VahicleReachedToPointOfFire"}]}
#include "engine/core/CallList.h"
#include "engine/core/CallListCodec.h"
#include "engine/registry/TypeBuilder.h"

namespace kits {

struct WaypointEvent {
    int waypoint = 0;  // index into the mover's waypoints, from 0
    engine::CallList calls;

    static void Reflect(engine::TypeBuilder<WaypointEvent>& t) {
        t.Name("WaypointEvent").Field("waypoint", &WaypointEvent::waypoint).Field("calls", &WaypointEvent::calls);
    }
};

} // namespace kits
