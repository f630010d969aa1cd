/*
 * Enabled cameras sit in the GraphicsRegistry, where main() looks for the tagged one. Projection
 * goes from world to view to clip space, then to viewport fractions, and the screen functions only
 * scale by the configured size. The ray functions go the other way from field of view and
 * rotation, without inverting a matrix, so both directions must keep using the same aspect() and
 * fieldOfView.
 */
#include "engine/graphics/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/GraphicsRegistry.h"

namespace engine {

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("depth", &Camera::depth)
        .Field("backgroundColor", &Camera::backgroundColor);
}

void Camera::OnEnable() { Engine::Current().Service<GraphicsRegistry>().cameras.Add(this); }
void Camera::OnDisable() { Engine::Current().Service<GraphicsRegistry>().cameras.Remove(this); }

// The list is in the order cameras went live, so with several tagged cameras the one live longest
// wins, and disabling then enabling one moves it to the back.
Camera* Camera::main() {
    for (Camera* c : Engine::Current().Service<GraphicsRegistry>().cameras.items())
        if (c->gameObject().CompareTag("MainCamera")) return c;
    return nullptr;
}

float Camera::aspect() const {
    const EngineConfig& c = Engine::Current().Service<EngineConfig>();
    // A height of zero or less gives 1, which avoids the division and keeps the projection finite.
    return c.screenHeight > 0 ? static_cast<float>(c.screenWidth) / static_cast<float>(c.screenHeight) : 1.0f;
}

glm::mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    // Scale is left out on purpose of the matrix product, so view-space z stays a distance in
    // world units even when the object is scaled.
    glm::mat4 world = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix() const {
    // Left-handed: the camera looks down +Z, as every object faces +Z.
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec4 view = viewMatrix() * glm::vec4(world, 1.0f);
    glm::vec4 clip = projectionMatrix() * view;
    // For this projection w equals the view-space z, so a point in the camera's own plane would
    // divide by zero without the substitute. Behind the camera w is negative and x and y come out
    // mirrored, so callers need to check that the returned z is positive.
    float w = clip.w != 0.0f ? clip.w : 1e-6f;
    glm::vec2 ndc(clip.x / w, clip.y / w);
    return glm::vec3((ndc.x + 1.0f) * 0.5f, (ndc.y + 1.0f) * 0.5f, view.z);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 v = WorldToViewportPoint(world);
    const EngineConfig& c = Engine::Current().Service<EngineConfig>();
    return glm::vec3(v.x * static_cast<float>(c.screenWidth), v.y * static_cast<float>(c.screenHeight), v.z);
}

Ray Camera::ViewportPointToRay(const glm::vec2& viewport) const {
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // At distance 1 the view's half height is tanHalf. With a 60 degree field of view, viewport
    // (0.5, 1) gives local (0, 0.577, 1), which normalizes to (0, 0.5, 0.866), 30 degrees above
    // forward.
    glm::vec3 local((viewport.x * 2.0f - 1.0f) * tanHalf * aspect(), (viewport.y * 2.0f - 1.0f) * tanHalf, 1.0f);
    const Transform& t = transform();
    Ray r;
    r.direction = glm::normalize(t.rotation() * local);
    // The ray starts at the camera position, not on the near plane, so it also covers the space
    // nearer than nearClipPlane.
    r.origin = t.position();
    return r;
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    const EngineConfig& c = Engine::Current().Service<EngineConfig>();
    return ViewportPointToRay({screen.x / static_cast<float>(c.screenWidth), screen.y / static_cast<float>(c.screenHeight)});
}

} // namespace engine
