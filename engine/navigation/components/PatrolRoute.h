#pragma once
// Sends the NavMeshAgent on its object round a list of points, in order, starting
// over after the last one; it waits `waitTime` seconds at each point. A point
// counts as reached within the agent's stopping distance plus `arriveDistance`.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {

class NavMeshAgent;

class PatrolRoute : public Component {
public:
    std::vector<glm::vec3> points;
    float waitTime = 0.0f;
    float arriveDistance = 0.1f;

    // Index of the point being walked to (or waited at); -1 before the first.
    int currentPoint() const { return current_; }
    // Points reached so far.
    int arrivals() const { return arrivals_; }

    void Update() override;
    static void Reflect(TypeBuilder<PatrolRoute>& t);

private:
    bool Head(NavMeshAgent& agent, int index);

    int current_ = -1;
    bool walking_ = false;  // a destination was accepted and not reached yet
    float waited_ = 0.0f;
    int arrivals_ = 0;
};

} // namespace engine
