/*
 * Turns a part by a fraction of the remaining angle per call.
 */
#include "game/enemies/VehicleAim.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Transform.h"
#include "game/weapons/RotationMath.h"

namespace game {

void VehicleAim::TurnTowards(engine::Transform& part, const glm::vec3& target, float dt) {
    const glm::vec3 offset = target - part.position();
    if (glm::dot(offset, offset) < 1e-12f) return;
    const glm::quat look = RotationMath::LookRotation(glm::normalize(offset));
    // A frame of 0.02 s turns 0.1 of the way; from 0.2 s up the clamp prevents overshooting.
    part.SetRotation(glm::slerp(part.rotation(), look, std::clamp(kTurnRate * dt, 0.0f, 1.0f)));
}

} // namespace game
