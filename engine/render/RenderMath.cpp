#include "engine/render/RenderMath.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

glm::mat4 RenderMath::ViewMatrix(const RenderCamera& camera) {
    if (camera.useMatrices) return camera.view;
    // The rotation's columns are the camera's right, up and forward axes, so
    // its transpose takes world directions into camera axes.
    const glm::mat3 axes = glm::mat3_cast(glm::normalize(camera.rotation));
    const glm::mat3 toCamera = glm::transpose(axes);
    glm::mat4 view(toCamera);
    view[3] = glm::vec4(-(toCamera * camera.position), 1.0f);
    return view;
}

glm::mat4 RenderMath::ProjectionMatrix(const RenderCamera& camera, float viewportAspect) {
    if (camera.useMatrices) return camera.projection;
    float aspect = camera.aspect > 0.0f ? camera.aspect : viewportAspect;
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
    const float nearPlane = std::max(camera.nearPlane, 1e-4f);
    const float farPlane = std::max(camera.farPlane, nearPlane * 1.001f);
    if (camera.orthographic) {
        const float h = std::max(camera.orthographicSize, 1e-4f);
        return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, nearPlane, farPlane);
    }
    const float fov = glm::radians(std::clamp(camera.fieldOfViewDegrees, 1.0f, 179.0f));
    return glm::perspectiveLH_NO(fov, aspect, nearPlane, farPlane);
}

glm::mat3 RenderMath::NormalMatrix(const glm::mat4& model) {
    const glm::mat3 m(model);
    if (std::abs(glm::determinant(m)) < 1e-12f) return m;  // flattened: keep the direction it has
    return glm::transpose(glm::inverse(m));
}

glm::vec4 RenderMath::PlaneFromModel(const glm::mat4& model) {
    glm::vec3 n = NormalMatrix(model) * glm::vec3(0.0f, 1.0f, 0.0f);
    const float len = glm::length(n);
    n = len > 1e-12f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 origin(model[3]);
    return glm::vec4(n, -glm::dot(n, origin));
}

bool RenderMath::PlanarShadowMatrix(const glm::vec4& plane, const glm::vec3& lightDirection, glm::mat4& out) {
    const float len = glm::length(lightDirection);
    if (!(len > 1e-12f)) return false;
    const glm::vec4 toLight(-lightDirection / len, 0.0f);
    const float k = glm::dot(plane, toLight);
    if (k < 1e-3f) return false;  // grazing or from behind the plane
    // M = k * I - toLight * plane^T: a point p at height h = dot(plane, p)
    // maps to k * p - toLight * h, which after the divide by k lies on the plane.
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            out[col][row] = (col == row ? k : 0.0f) - toLight[row] * plane[col];
    return true;
}

} // namespace engine
