#pragma once
// Gathers every waypoint marker of the loaded scenes when it first runs.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class WS_Waypoint;

class WS_WaypointManager : public engine::Component {
public:
    std::vector<engine::Handle<WS_Waypoint>> Waypoints;

    void Start() override;

    static void Reflect(engine::TypeBuilder<WS_WaypointManager>& t);
};

} // namespace game
