#include "game/weapons/WS_WaypointRider.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"
#include "game/weapons/RotationMath.h"

namespace game {

namespace {
// The object whose children, in order, are the riders' path.
constexpr const char* kPathObject = "Waypoints";
// A waypoint closer than this counts as reached.
constexpr float kReached = 0.1f;
} // namespace

void WS_WaypointRider::Reflect(engine::TypeBuilder<WS_WaypointRider>& t) {
    t.Field("movementSpeed", &WS_WaypointRider::movementSpeed)
        .Field("_targetWaypoint", &WS_WaypointRider::_targetWaypoint)
        .Field("_waypoints", &WS_WaypointRider::_waypoints);
}

void WS_WaypointRider::Start() { _waypoints = engine::GameObject::Find(kPathObject); }

void WS_WaypointRider::FixedUpdate() {
    if (!_waypoints) return;
    const engine::Transform& path = _waypoints->transform();
    if (_targetWaypoint < 0 || _targetWaypoint >= path.childCount()) return;  // a path with no points
    engine::Transform& self = transform();
    const glm::vec3 offset = path.GetChild(_targetWaypoint)->position() - self.position();
    const float length = glm::length(offset);
    const glm::vec3 direction = length > 1e-9f ? offset / length : glm::vec3(0.0f);
    if (length < kReached) {
        if (_targetWaypoint + 1 >= path.childCount()) {
            engine::Destroy(&gameObject());
            return;
        }
        ++_targetWaypoint;
    } else {
        self.SetPosition(self.position() + direction * movementSpeed * engine::Time::fixedDeltaTime());
    }
    // Standing on the point there is no direction to turn to: the rider keeps its heading.
    if (length > 1e-9f) self.SetRotation(RotationMath::Lerp(self.rotation(), RotationMath::LookRotation(direction), 0.5f));
}

} // namespace game
