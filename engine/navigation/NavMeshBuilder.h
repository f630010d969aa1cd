#pragma once
// Bakes a tiled navigation mesh from world-space triangles (the level's static
// colliders). Tiles are voxelised independently, on several threads, so large
// levels bake in a reasonable time.
#include <cstdint>
#include <span>
#include <string>

#include <glm/glm.hpp>

#include "engine/navigation/NavGeometry.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshSettings.h"

namespace engine {

class NavMeshBuilder {
public:
    // Replaces mesh with one baked from triangles. Walkability does not depend on
    // winding: a triangle is walkable when it is no steeper than maxSlopeDegrees.
    // On failure (bad settings, empty or non-finite input, no walkable area, level
    // too large) returns false, leaves mesh as it was and says why in error.
    static bool Build(std::span<const NavTriangle> triangles, const NavMeshSettings& settings, NavMesh& mesh,
                      std::string& error);

    // Same from an indexed triangle list.
    static bool Build(std::span<const glm::vec3> vertices, std::span<const std::uint32_t> indices,
                      const NavMeshSettings& settings, NavMesh& mesh, std::string& error);

    // Checks settings without baking; false with a reason when they cannot work.
    static bool ValidateSettings(const NavMeshSettings& settings, std::string& error);
};

} // namespace engine
