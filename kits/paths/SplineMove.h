#pragma once
// Moves its object along an authored path at a steady speed in game time: a
// Catmull-Rom curve through the waypoints (a straight line when there are two).
// The waypoints are world points, or the children of a path object in order.
//
// StartMove() puts the object on the first waypoint (or, with moveToPath, sends
// it there from where it stands) and sets off. It moves only while the component
// is enabled and not paused; disabling keeps its place on the path. Arriving at
// a waypoint runs the calls bound to that index in content and the listeners
// added in code; the first waypoint counts as reached when the move starts.
// With loopType None the end of the path runs onEnd and the move stops; Loop
// goes on from the last waypoint round to the first; PingPong turns back.
//
//   {"type": "SplineMove", "pathContainer": "Paths/TankRoute", "speed": 4,
//    "orientToPath": true, "events": [{"waypoint": 3, "calls": [...]}]}
#include <functional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/CallList.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "kits/paths/LoopType.h"
#include "kits/paths/SplinePath.h"
#include "kits/paths/WaypointEvent.h"

namespace engine {
class GameObject;
}

namespace kits {

class SplineMove : public engine::Component {
public:
    std::vector<glm::vec3> points;                     // world waypoints when there is no path object
    engine::Handle<engine::GameObject> pathContainer;  // its children are the waypoints
    float speed = 5.0f;                                // world units per second
    LoopType loopType = LoopType::None;
    bool orientToPath = false;  // face the direction of travel
    bool moveToPath = false;    // travel from the current position to the first waypoint
    bool playOnStart = false;   // StartMove when the component starts
    std::vector<WaypointEvent> events;
    engine::CallList onEnd;

    void Start() override;
    void Update() override;

    // Reads the waypoints and starts from the beginning (again, if already moving).
    // Fewer than two distinct waypoints: a warning, and the object stays put.
    void StartMove();
    // Ends the move where the object is; StartMove begins anew.
    void Stop();
    void Pause();
    void Resume();
    void ChangeSpeed(float unitsPerSecond) { speed = unitsPerSecond; }

    bool IsMoving() const { return phase_ == Phase::Approach || phase_ == Phase::OnPath; }
    bool IsPaused() const { return paused_; }
    // The last waypoint reached (-1 before the first).
    int CurrentWaypoint() const { return currentWaypoint_; }
    // The waypoints read by the last StartMove.
    const std::vector<glm::vec3>& waypoints() const { return waypoints_; }

    void AddWaypointListener(int waypoint, std::function<void()> listener);
    void AddEndListener(std::function<void()> listener);
    void RemoveAllListeners();

    static void Reflect(engine::TypeBuilder<SplineMove>& t);

private:
    enum class Phase { Idle, Approach, OnPath, Done };

    bool ReadWaypoints();
    // Runs the arrival at a waypoint; false when a call changed the move (stopped,
    // restarted, paused, disabled or destroyed), so the caller must not go on.
    bool Arrive(int waypoint);
    void FinishPath();
    void Place();
    bool Interrupted(unsigned generation) const;

    SplinePath path_;
    std::vector<glm::vec3> waypoints_;
    Phase phase_ = Phase::Idle;
    LoopType loop_ = LoopType::None;  // loopType as it was at StartMove
    bool paused_ = false;
    bool arrivalAtStartPending_ = false;
    float distance_ = 0.0f;  // along path_
    int direction_ = 1;      // +1 forwards, -1 back (ping-pong)
    int next_ = 1;           // the path waypoint being approached
    int currentWaypoint_ = -1;
    glm::vec3 approachFrom_{0.0f};
    float approachLength_ = 0.0f;
    float approachDone_ = 0.0f;
    unsigned generation_ = 0;  // bumped by StartMove and Stop
    std::vector<std::pair<int, std::function<void()>>> waypointListeners_;
    std::vector<std::function<void()>> endListeners_;
};

} // namespace kits
