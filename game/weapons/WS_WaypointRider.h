#pragma once
// Follows the path of the scene object named "Waypoints": its children, in order,
// at movementSpeed units per second, turning along the way; on reaching the last
// point the rider is destroyed. Without the path object it stays where it is.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class GameObject;
}

namespace game {

class WS_WaypointRider : public engine::Component {
public:
    float movementSpeed = 3.0f;

    // --- State (readable by name) ------------------------------------------------------
    int _targetWaypoint = 0;
    engine::Handle<engine::GameObject> _waypoints;

    void Start() override;
    void FixedUpdate() override;

    static void Reflect(engine::TypeBuilder<WS_WaypointRider>& t);
};

} // namespace game
