/*
 * Moves an object along a path through waypoints at a set speed, calling bound events and
 * listeners at each waypoint and at the end. StartMove reads the waypoints and builds the path,
 * then enters either an approach to the first waypoint or the path itself; Update spends each
 * frame's step from there, waypoint by waypoint. Callbacks may stop, pause or restart the move, so
 * StartMove and Stop raise generation_, and code that has just run callbacks compares it before
 * touching the state again.
 */
#include "kits/paths/SplineMove.h"

#include <algorithm>
#include <string>

#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"

namespace kits {

namespace {
// Paths shorter than this are refused, and an approach no longer than this is skipped.
constexpr float kMinLength = 1e-4f;
// Steps summed frame by frame fall a hair short of a distance they add up to.
constexpr float kArrivalSlack = 1e-5f;
} // namespace

void SplineMove::Reflect(engine::TypeBuilder<SplineMove>& t) {
    t.Field("points", &SplineMove::points)
        .Field("pathContainer", &SplineMove::pathContainer)
        .Field("speed", &SplineMove::speed)
        .Field("loopType", &SplineMove::loopType)
        .Field("orientToPath", &SplineMove::orientToPath)
        .Field("moveToPath", &SplineMove::moveToPath)
        .Field("playOnStart", &SplineMove::playOnStart)
        .Field("events", &SplineMove::events)
        .Field("onEnd", &SplineMove::onEnd)
        .Method("StartMove", &SplineMove::StartMove)
        .Method("Stop", &SplineMove::Stop)
        .Method("Pause", &SplineMove::Pause)
        .Method("Resume", &SplineMove::Resume)
        .Method("ChangeSpeed", &SplineMove::ChangeSpeed);
}

void SplineMove::Start() {
    // A move that other code began before Start ran is left alone rather than restarted.
    if (playOnStart && phase_ == Phase::Idle) StartMove();
}

// Copies the positions, so children or points moved later have no effect until the next StartMove.
// A container takes precedence over `points`.
bool SplineMove::ReadWaypoints() {
    waypoints_.clear();
    if (engine::GameObject* container = pathContainer.get()) {
        for (engine::Transform* child : container->transform().children()) waypoints_.push_back(child->position());
    } else {
        waypoints_ = points;
    }
    const std::string who = "SplineMove on \"" + gameObject().Path() + "\": ";
    if (waypoints_.size() < 2) {
        engine::Debug::LogWarning(who + "a path needs at least two waypoints, it has " +
                                  std::to_string(waypoints_.size()));
        return false;
    }
    path_.Build(waypoints_, loopType == LoopType::Loop);
    if (path_.length() < kMinLength) {
        engine::Debug::LogWarning(who + "every waypoint is at the same place");
        path_.Clear();
        return false;
    }
    // Calls bound to a waypoint out of range only draw a warning; the move still runs.
    for (const WaypointEvent& e : events)
        if (e.waypoint < 0 || e.waypoint >= static_cast<int>(waypoints_.size()))
            engine::Debug::LogWarning(who + "calls bound to waypoint " + std::to_string(e.waypoint) +
                                      ", which the path of " + std::to_string(waypoints_.size()) +
                                      " waypoints does not have");
    return true;
}

void SplineMove::StartMove() {
    ++generation_;
    phase_ = Phase::Idle;
    paused_ = false;
    currentWaypoint_ = -1;
    if (!ReadWaypoints()) return;
    // Kept for the whole move because the path was just built open or closed to match it; changing
    // loopType midway takes effect at the next StartMove.
    loop_ = loopType;
    distance_ = 0.0f;
    direction_ = 1;
    // The first waypoint is reported by the approach or by the pending arrival, so the path itself
    // heads for the second.
    next_ = 1;
    approachFrom_ = transform().position();
    approachLength_ = glm::distance(approachFrom_, waypoints_[0]);
    approachDone_ = 0.0f;
    if (moveToPath && approachLength_ > kMinLength) {
        phase_ = Phase::Approach;
        arrivalAtStartPending_ = false;
    } else {
        phase_ = Phase::OnPath;
        arrivalAtStartPending_ = true;  // reported by the first Update, like every arrival
        Place();
    }
}

// Leaves the object where it is. The raised generation tells an Update or callback loop still on
// the stack that its move is over.
void SplineMove::Stop() {
    ++generation_;
    phase_ = Phase::Idle;
    paused_ = false;
    arrivalAtStartPending_ = false;
}

void SplineMove::Pause() {
    if (IsMoving()) paused_ = true;
}

void SplineMove::Resume() { paused_ = false; }

void SplineMove::AddWaypointListener(int waypoint, std::function<void()> listener) {
    if (listener) waypointListeners_.emplace_back(waypoint, std::move(listener));
}

void SplineMove::AddEndListener(std::function<void()> listener) {
    if (listener) endListeners_.push_back(std::move(listener));
}

void SplineMove::RemoveAllListeners() {
    waypointListeners_.clear();
    endListeners_.clear();
}

// True when a callback has ended, replaced or paused the move, or has disabled or destroyed its
// object; Update must then leave the rest of the frame's step unused.
bool SplineMove::Interrupted(unsigned generation) const {
    return generation != generation_ || paused_ || !enabled() || IsDestroying() || gameObject().IsDestroying() ||
           !gameObject().activeInHierarchy();
}

// Makes the calls for one waypoint and returns whether the move may go on in this frame.
// currentWaypoint_ is set first, so the callbacks already see the new value.
bool SplineMove::Arrive(int waypoint) {
    const unsigned generation = generation_;
    currentWaypoint_ = waypoint;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].waypoint == waypoint) events[i].calls.Invoke();
    // Copies, so a listener may add listeners while it runs.
    for (size_t i = 0; i < waypointListeners_.size(); ++i) {
        if (waypointListeners_[i].first != waypoint) continue;
        std::function<void()> call = waypointListeners_[i].second;
        call();
        if (generation != generation_) break;
    }
    return !Interrupted(generation);
}

// The phase is already Done here, so an end callback can call StartMove. The generation then
// changes and the remaining listeners are not called for the old path.
void SplineMove::FinishPath() {
    const unsigned generation = generation_;
    onEnd.Invoke();
    for (size_t i = 0; i < endListeners_.size(); ++i) {
        std::function<void()> call = endListeners_[i];
        call();
        if (generation != generation_) break;
    }
}

void SplineMove::Place() {
    engine::Transform& t = transform();
    glm::vec3 position, direction;
    if (phase_ == Phase::Approach) {
        const float k = approachLength_ > 0.0f ? approachDone_ / approachLength_ : 1.0f;
        position = approachFrom_ + (waypoints_[0] - approachFrom_) * k;
        direction = waypoints_[0] - approachFrom_;
    } else {
        position = path_.PointAt(distance_);
        // On the way back along a ping-pong path the sign flips the direction, so the object faces
        // where it is going.
        direction = path_.DirectionAt(distance_) * static_cast<float>(direction_);
    }
    t.SetPosition(position);
    // Without a usable direction the object keeps its rotation, as there is nothing to look along.
    if (orientToPath && glm::dot(direction, direction) > 1e-12f) t.LookAt(position + direction);
}

void SplineMove::Update() {
    if (paused_ || !IsMoving()) return;
    const unsigned generation = generation_;
    if (arrivalAtStartPending_) {
        arrivalAtStartPending_ = false;
        if (!Arrive(0)) return;
    }
    float step = speed > 0.0f ? speed * engine::Time::deltaTime() : 0.0f;
    // A speed of zero or less, or a frame without time, holds the object still without ending the
    // move.
    if (step <= 0.0f) return;

    if (phase_ == Phase::Approach) {
        const float remaining = approachLength_ - approachDone_;
        if (step < remaining - kArrivalSlack) {
            approachDone_ += step;
            Place();
            return;
        }
        // What is left of the step carries on along the path: a step of 0.5 with 0.2 still to
        // approach leaves 0.3, so the speed does not dip at the join.
        step = std::max(0.0f, step - remaining);
        phase_ = Phase::OnPath;
        // distance_ is still zero, so this puts the object on the first waypoint before its calls
        // run.
        Place();
        if (!Arrive(0)) return;
    }

    const int count = static_cast<int>(waypoints_.size());
    const int closing = path_.closed() ? count : -1;  // the first waypoint met again
    // Each pass reaches one waypoint; a step longer than a whole lap is cut short.
    for (int guard = 0; guard < 2 * (count + 1) && phase_ == Phase::OnPath; ++guard) {
        const float target = path_.WaypointDistance(next_);
        const float remaining = direction_ > 0 ? target - distance_ : distance_ - target;
        if (step < remaining - kArrivalSlack) {
            distance_ += static_cast<float>(direction_) * step;
            break;
        }
        // Snapping to the waypoint's own distance keeps rounding errors from adding up over many
        // laps.
        distance_ = target;
        step = std::max(0.0f, step - remaining);
        const int reached = next_;
        bool atEnd = false;
        switch (loop_) {
        case LoopType::None:
            atEnd = reached == count - 1;
            next_ = reached + 1;
            break;
        case LoopType::Loop:
            // A closed path of three waypoints has legs ending at 1, 2 and 3, where 3 is the first
            // waypoint again. Distance restarts at zero there and the next target is 1.
            if (reached == closing) {
                distance_ = 0.0f;
                next_ = 1;
            } else {
                next_ = reached + 1;
            }
            break;
        case LoopType::PingPong:
            // Turns round at either end without repeating it: three waypoints are visited as 0, 1,
            // 2, 1, 0, 1.
            if (direction_ > 0 && reached == count - 1) direction_ = -1;
            else if (direction_ < 0 && reached == 0) direction_ = 1;
            next_ = reached + direction_;
            break;
        }
        // The object stands on the waypoint before its calls run, so they read the right position.
        Place();
        if (atEnd) {
            phase_ = Phase::Done;  // done whatever the arrival's calls do
            Arrive(reached);
            // The arrival's calls may have started or stopped a move, and then the old path's end
            // is not reported. A mere pause does not hold it back.
            if (generation == generation_) FinishPath();
            return;
        }
        // The closing point is reported as waypoint 0, so calls bound to the first waypoint run
        // once every lap.
        if (!Arrive(reached == closing ? 0 : reached)) return;
    }
    // Shows the part of the step that ended between two waypoints.
    if (generation == generation_ && phase_ == Phase::OnPath) Place();
}

} // namespace kits
