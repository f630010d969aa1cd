/*
 * Turns boxes and indexed meshes into world-space triangles added to the end of the caller's list,
 * so repeated calls gather several shapes. Boxes are built from rotated half-axes and report no
 * failure; indexed input is transformed into a scratch array and checked in full before the first
 * triangle is added.
 */
#include "engine/navigation/NavGeometry.h"

#include <cmath>

#include "engine/core/Finite.h"

namespace engine::NavGeometry {

void AppendBox(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& rotation,
               std::vector<NavTriangle>& out) {
    const glm::vec3 h = glm::abs(halfExtents);
    // A quaternion off unit length would distort the half-axes below.
    const glm::quat r = glm::normalize(rotation);
    const glm::vec3 x = r * glm::vec3(h.x, 0.0f, 0.0f);
    const glm::vec3 y = r * glm::vec3(0.0f, h.y, 0.0f);
    const glm::vec3 z = r * glm::vec3(0.0f, 0.0f, h.z);

    // Each face as (normal, u, v) with cross(u, v) along the normal, so the quad
    // p0..p3 below winds outwards.
    struct Face {
        glm::vec3 n, u, v;
    };
    // For the first face u = y and v = z, and y cross z points along x. The opposite face swaps
    // them, because z cross y points along -x.
    const Face faces[6] = {
        {x, y, z}, {-x, z, y}, {y, z, x}, {-y, x, z}, {z, x, y}, {-z, y, x},
    };
    out.reserve(out.size() + 12);
    for (const Face& f : faces) {
        const glm::vec3 c = center + f.n;
        const glm::vec3 p0 = c - f.u - f.v;
        const glm::vec3 p1 = c + f.u - f.v;
        const glm::vec3 p2 = c + f.u + f.v;
        const glm::vec3 p3 = c - f.u + f.v;
        out.push_back({p0, p1, p2});
        out.push_back({p0, p2, p3});
    }
}

bool AppendIndexed(std::span<const glm::vec3> vertices, std::span<const std::uint32_t> indices,
                   const glm::mat4& transform, std::vector<NavTriangle>& out, std::string& error) {
    if (indices.size() % 3 != 0) {
        error = "index count " + std::to_string(indices.size()) + " is not a multiple of 3";
        return false;
    }
    std::vector<glm::vec3> world(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        world[i] = glm::vec3(transform * glm::vec4(vertices[i], 1.0f));
        // Tested after the transform, so a bad matrix or an overflow is caught too, even on
        // vertices no index uses.
        if (!IsFinite(world[i])) {
            error = "vertex " + std::to_string(i) + " is not finite";
            return false;
        }
    }
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= vertices.size()) {
            error = "index " + std::to_string(indices[i]) + " at position " + std::to_string(i) +
                    " is out of range (" + std::to_string(vertices.size()) + " vertices)";
            return false;
        }
    }
    out.reserve(out.size() + indices.size() / 3);
    // i + 2 stays in range because the count is a multiple of 3; an empty list adds nothing and
    // succeeds.
    for (size_t i = 0; i < indices.size(); i += 3)
        out.push_back({world[indices[i]], world[indices[i + 1]], world[indices[i + 2]]});
    return true;
}

} // namespace engine::NavGeometry
