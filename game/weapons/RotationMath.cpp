/*
 * Builds facing rotations and blends between rotations, guarding the inputs that have no usable
 * direction or length.
 */
#include "game/weapons/RotationMath.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace game {

glm::quat RotationMath::LookRotation(const glm::vec3& direction) {
    if (glm::dot(direction, direction) < 1e-12f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 dir = glm::normalize(direction);
    glm::vec3 up(0, 1, 0);
    // A nearly vertical direction is almost parallel to the world's up, which leaves the roll
    // undefined, so +Z serves as up instead.
    if (std::abs(glm::dot(dir, up)) > 0.9999f) up = glm::vec3(0, 0, 1);
    return glm::quatLookAtLH(dir, up);
}

glm::quat RotationMath::Lerp(const glm::quat& from, const glm::quat& to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // A quaternion and its negation are the same rotation; flipping on a negative dot product
    // takes the shorter way.
    const glm::quat end = glm::dot(from, to) < 0.0f ? -to : to;
    const glm::quat q = from * (1.0f - t) + end * t;
    const float len = glm::length(q);
    return len > 1e-9f ? q / len : to;
}

} // namespace game
