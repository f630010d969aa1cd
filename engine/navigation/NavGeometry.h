#pragma once
// Input geometry for the navigation mesh baker: world-space triangles, plus
// helpers that turn collider shapes into them.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct NavTriangle {
    glm::vec3 a{0.0f};
    glm::vec3 b{0.0f};
    glm::vec3 c{0.0f};
};

namespace NavGeometry {

// Appends the 12 triangles of an oriented box, wound so that cross(b - a, c - a)
// points out of the box. Negative half extents are taken by magnitude.
void AppendBox(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& rotation,
               std::vector<NavTriangle>& out);

// Appends an indexed triangle list (three indices per triangle) after applying
// transform to every vertex. Fails without touching out when the index count is
// not a multiple of three, an index is out of range or a vertex is not finite.
bool AppendIndexed(std::span<const glm::vec3> vertices, std::span<const std::uint32_t> indices,
                   const glm::mat4& transform, std::vector<NavTriangle>& out, std::string& error);

} // namespace NavGeometry

} // namespace engine
