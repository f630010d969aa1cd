/*
 * Turns look input into a view with two pairs of angles: the targets take the input, and a second
 * pair eases after them and is what Apply writes out, pitch to this object and yaw to the body.
 * Update first adopts any outside turn of the body, then adds input, eases and applies. Apply
 * records the forward the body ends up with, which is how the next Update tells its own turn from
 * someone else's. Start and LookAt set both pairs at once, so nothing is left to ease.
 */
#include "kits/fps/SmoothMouseLook.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/fps/FpsInput.h"

namespace kits {

namespace {
// Degrees about +Y, zero along +Z: a forward of (1, 0, 0) gives 90. Apply turns the body by the
// same convention, so an angle read here can be written back unchanged.
float YawOf(const glm::vec3& forward) { return glm::degrees(std::atan2(forward.x, forward.z)); }
} // namespace

void SmoothMouseLook::Reflect(engine::TypeBuilder<SmoothMouseLook>& t) {
    t.Field("sensitivity", &SmoothMouseLook::sensitivity)
        .Field("minimumPitch", &SmoothMouseLook::minimumPitch)
        .Field("maximumPitch", &SmoothMouseLook::maximumPitch)
        .Field("smoothing", &SmoothMouseLook::smoothing)
        .Field("invertY", &SmoothMouseLook::invertY)
        .Field("body", &SmoothMouseLook::body)
        .Method("SetSensitivity", &SmoothMouseLook::SetSensitivity);
}

engine::GameObject* SmoothMouseLook::Body() const {
    if (engine::GameObject* b = body.get()) return b;
    if (engine::Transform* p = transform().parent()) return &p->gameObject();
    return nullptr;
}

void SmoothMouseLook::Start() {
    engine::GameObject* b = Body();
    yaw_ = targetYaw_ = b ? YawOf(b->transform().forward()) : 0.0f;
    // Pitch up is positive here; the camera's own X rotation turns it down.
    const float tilt = -glm::degrees(glm::pitch(transform().localRotation()));
    pitch_ = targetPitch_ = std::clamp(tilt, minimumPitch, maximumPitch);
    Apply();
}

void SmoothMouseLook::LookAt(float yawDegrees, float pitchDegrees) {
    yaw_ = targetYaw_ = yawDegrees;
    pitch_ = targetPitch_ = std::clamp(pitchDegrees, minimumPitch, maximumPitch);
    Apply();
}

void SmoothMouseLook::Update() {
    const float dt = engine::Time::deltaTime();
    if (dt <= 0.0f) return;  // paused: the view holds still
    engine::GameObject* b = Body();
    // The body was turned by someone else (placed at a spawn point): follow it.
    if (b && glm::length(b->transform().forward() - lastBodyForward_) > 1e-3f) {
        yaw_ = targetYaw_ = YawOf(b->transform().forward());
    }
    FpsInput* in = b ? b->GetComponent<FpsInput>() : nullptr;
    if (!in) in = gameObject().GetComponentInParent<FpsInput>();
    FPSPlayer* player = b ? b->GetComponent<FPSPlayer>() : nullptr;
    const bool canLook = in && !(player && (player->IsDead() || player->restarting));
    // Only new input is withheld when looking is not allowed; the easing below still finishes a
    // turn already under way.
    if (canLook) {
        targetYaw_ += in->lookX * sensitivity;
        targetPitch_ += (invertY ? -in->lookY : in->lookY) * sensitivity;
        // The target itself is clamped, so pushing past the limit stores no excess that would have
        // to be undone before the view moves back.
        targetPitch_ = std::clamp(targetPitch_, minimumPitch, maximumPitch);
    }
    const float keep = std::clamp(smoothing, 0.0f, 0.99f);
    // The power makes easing independent of the frame rate. With smoothing 0.3, a frame of 1/60 s
    // covers 0.7 of the remaining turn and one of 1/30 s covers 1 - 0.09 = 0.91, the same as two
    // short ones.
    const float k = keep <= 0.0f ? 1.0f : 1.0f - std::pow(keep, dt * 60.0f);
    yaw_ += (targetYaw_ - yaw_) * k;
    pitch_ += (targetPitch_ - pitch_) * k;
    Apply();
}

void SmoothMouseLook::Apply() {
    transform().SetLocalRotation(glm::angleAxis(glm::radians(-pitch_), glm::vec3(1, 0, 0)));
    // When the body is this very object, the yaw is not written, since it would replace the pitch
    // just set.
    if (engine::GameObject* b = Body(); b && b != &gameObject()) {
        b->transform().SetRotation(glm::angleAxis(glm::radians(yaw_), glm::vec3(0, 1, 0)));
        lastBodyForward_ = b->transform().forward();
    }
}

} // namespace kits
