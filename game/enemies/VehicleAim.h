#pragma once
// How the vehicles turn a gun (or a whole launcher) towards their target: one step a
// frame of spherical interpolation towards the rotation that looks at the target,
// with the factor 5 x frame time.
#include <glm/glm.hpp>

namespace engine {
class Transform;
}

namespace game {

class VehicleAim {
public:
    static constexpr float kTurnRate = 5.0f;

    static void TurnTowards(engine::Transform& part, const glm::vec3& target, float dt);
};

} // namespace game
