#pragma once
// Mouse (or touch) look for the player's view, on the camera object: yaw turns the
// body (`body`, the camera's parent when not set), pitch tilts the camera, within
// minimumPitch..maximumPitch. Reads lookX/lookY of the body's FpsInput, scaled by
// `sensitivity` (degrees per input unit), eased by `smoothing` (0: none; the share
// of the remaining turn left after a sixtieth of a second).
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class GameObject;
}

namespace kits {

class SmoothMouseLook : public engine::Component {
public:
    float sensitivity = 1.5f;
    float minimumPitch = -80.0f;  // degrees, negative looks down
    float maximumPitch = 80.0f;
    float smoothing = 0.3f;
    bool invertY = false;
    engine::Handle<engine::GameObject> body;

    void SetSensitivity(float value) { sensitivity = value; }
    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    // Turns the view to these angles at once (placing the player).
    void LookAt(float yawDegrees, float pitchDegrees);

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<SmoothMouseLook>& t);

private:
    engine::GameObject* Body() const;
    void Apply();

    float targetYaw_ = 0.0f, targetPitch_ = 0.0f;
    float yaw_ = 0.0f, pitch_ = 0.0f;
    glm::vec3 lastBodyForward_{0.0f};
};

} // namespace kits
