#pragma once
// Triangle meshes for the built-in primitives (sizes documented on
// PrimitiveKind). Triangles are wound so that cross(b - a, c - a) points out
// of the surface.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/RenderFrame.h"

namespace engine {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

class PrimitiveMesh {
public:
    static PrimitiveMesh Build(PrimitiveKind kind);

    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;  // three per triangle

private:
    struct ProfilePoint {
        float radius;
        float y;
        glm::vec2 normal;  // (radial, y)
    };
    // Sweeps a profile (listed top to bottom) around the Y axis.
    void Lathe(const std::vector<ProfilePoint>& profile, int slices);
    void AddTriangle(uint16_t a, uint16_t b, uint16_t c);
    void BuildBox();
};

} // namespace engine
