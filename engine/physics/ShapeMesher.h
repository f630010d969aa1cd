#pragma once
// Triangle soups of collider shapes, used to hand the static level to the
// navigation mesh builder. Every triangle is wound outwards (see Triangle).
// Round shapes are approximated by an inscribed polyhedron.
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/physics/PhysicsTypes.h"

namespace engine {

class ShapeMesher {
public:
    static constexpr int kSegments = 16; // around the axis
    static constexpr int kRings = 8;     // pole to pole (even, so capsules split at the equator)

    // Box centred on the origin with the given half extents; 12 triangles.
    static void Box(const glm::vec3& halfExtents, const glm::mat4& toWorld, std::vector<Triangle>& out);
    static void Sphere(float radius, const glm::mat4& toWorld, std::vector<Triangle>& out);
    // Capsule along axis (0 = X, 1 = Y, 2 = Z); height is the full height including the caps.
    static void Capsule(float radius, float height, int axis, const glm::mat4& toWorld, std::vector<Triangle>& out);
};

} // namespace engine
