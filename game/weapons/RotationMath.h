#pragma once
// Rotations the weapon system turns its units with: the rotation that faces a
// direction (objects face +Z) and the normalised linear blend of two rotations.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace game {

class RotationMath {
public:
    // The rotation whose forward axis is `direction` (with the world's up); the
    // identity for a zero direction.
    static glm::quat LookRotation(const glm::vec3& direction);
    // Linear interpolation from `from` to `to` by `t` (clamped to 0..1) along the
    // shorter way, normalised.
    static glm::quat Lerp(const glm::quat& from, const glm::quat& to, float t);
};

} // namespace game
