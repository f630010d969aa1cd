#pragma once
// Identity and tuning of one agent simulated by NavigationSystem.
#include <cstdint>

namespace engine {

// Slot plus generation: an id keeps naming nothing once its agent is removed,
// even after the slot is reused.
struct NavAgentId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0; // 0 never names an agent

    bool IsNull() const { return generation == 0; }
    friend bool operator==(const NavAgentId&, const NavAgentId&) = default;
};

struct NavAgentParams {
    float radius = 0.5f;           // used to keep agents apart
    float height = 2.0f;
    float speed = 3.5f;            // top speed, m/s
    float acceleration = 8.0f;     // m/s^2, also the braking rate
    float angularSpeed = 120.0f;   // how fast the heading turns towards the motion, degrees/s
    float stoppingDistance = 0.0f; // counts as arrived this close to the destination (along the path)
    bool autoBraking = true;       // slow down so as to stop at the destination
    bool obstacleAvoidance = true; // steer around and be pushed by other agents
};

} // namespace engine
