/*
 * Steers a NavMeshAgent through two alternating states kept in `walking_`: walking until the agent
 * is near enough, then counting up `waited_` before heading for the next point. Update drives
 * both, and Head starts each leg.
 */
#include "engine/navigation/components/PatrolRoute.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/navigation/components/NavMeshAgent.h"
#include "engine/time/Time.h"

namespace engine {

bool PatrolRoute::Head(NavMeshAgent& agent, int index) {
    current_ = index;
    waited_ = 0.0f;
    walking_ = agent.SetDestination(points[static_cast<size_t>(index)]);
    return walking_;
}

void PatrolRoute::Update() {
    if (points.empty()) return;
    NavMeshAgent* agent = GetComponent<NavMeshAgent>();
    if (!agent || !agent->isActiveAndEnabled()) return;
    // Covers the initial -1 and a list shortened at run time: index 4 with 3 points left restarts
    // at 0.
    if (current_ < 0 || current_ >= static_cast<int>(points.size())) {
        Head(*agent, 0);
        return;
    }
    if (!walking_) {
        // Waiting at a point (or the last request was refused): move on when the wait is over.
        waited_ += Time::deltaTime();
        // Head clears `waited_` even when refused, so an unreachable point costs one more wait and
        // is then skipped.
        if (waited_ >= waitTime) Head(*agent, (current_ + 1) % static_cast<int>(points.size()));
        return;
    }
    if (agent->pathPending()) return;
    if (agent->remainingDistance() <= agent->stoppingDistance() + arriveDistance) {
        walking_ = false;
        waited_ = 0.0f;
        ++arrivals_;
    }
}

void PatrolRoute::Reflect(TypeBuilder<PatrolRoute>& t) {
    t.Field("points", &PatrolRoute::points)
        .Field("waitTime", &PatrolRoute::waitTime)
        .Field("arriveDistance", &PatrolRoute::arriveDistance);
}

} // namespace engine
