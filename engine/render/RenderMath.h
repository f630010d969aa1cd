#pragma once
// Camera, normal and shadow matrices used by the renderer; pure maths, no GL.
#include <glm/glm.hpp>

#include "engine/render/RenderFrame.h"

namespace engine {

class RenderMath {
public:
    // World to view space. View space keeps the world's handedness: +X is the
    // camera's right, +Y its up and +Z the way it looks.
    static glm::mat4 ViewMatrix(const RenderCamera& camera);
    // View to clip space (OpenGL depth range -1..1). The camera's own aspect
    // wins over viewportAspect when it is set.
    static glm::mat4 ProjectionMatrix(const RenderCamera& camera, float viewportAspect);
    // Inverse transpose of the model's upper 3x3, for transforming normals.
    static glm::mat3 NormalMatrix(const glm::mat4& model);
    // The plane through the model's origin whose normal is the model's +Y axis,
    // as (n, d) with unit n and dot(n, p) + d = 0 for points p on the plane.
    static glm::vec4 PlaneFromModel(const glm::mat4& model);
    // Flattens geometry onto plane along a directional light travelling along
    // lightDirection. Fails when the light does not shine onto the plane's front.
    static bool PlanarShadowMatrix(const glm::vec4& plane, const glm::vec3& lightDirection, glm::mat4& out);
};

} // namespace engine
