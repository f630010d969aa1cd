#pragma once
// A perspective camera looking down its object's +Z axis. Converts between world,
// viewport (0..1, origin bottom left) and screen (pixels, origin bottom left) spaces.
#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    int cullingMask = -1;       // layers drawn
    float depth = 0.0f;         // cameras draw in increasing depth
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};

    // The first enabled camera on an object tagged "MainCamera" (or none).
    static Camera* main();

    float aspect() const;
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix() const;

    // z of the result is the distance in front of the camera along its forward axis.
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    Ray ViewportPointToRay(const glm::vec2& viewport) const;
    Ray ScreenPointToRay(const glm::vec2& screen) const;

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<Camera>& t);
};

} // namespace engine
