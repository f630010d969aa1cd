/*
 * Turns the object each frame toward the world point under the pointer. That point and the object
 * hit are stored, so other code can read the aim after Update.
 */
#include "game/weapons/demo/WS_MouseLook2D.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/graphics/Camera.h"
#include "engine/input/Input.h"
#include "engine/physics/components/Physics.h"

namespace game {

void WS_MouseLook2D::Reflect(engine::TypeBuilder<WS_MouseLook2D>& t) {
    t.Field("CurrentCamera", &WS_MouseLook2D::CurrentCamera)
        .Field("MaxAimRange", &WS_MouseLook2D::MaxAimRange)
        .Field("AimPoint", &WS_MouseLook2D::AimPoint)
        .Field("LockX", &WS_MouseLook2D::LockX)
        .Field("LockY", &WS_MouseLook2D::LockY)
        .Field("LockZ", &WS_MouseLook2D::LockZ)
        .Field("AimObject", &WS_MouseLook2D::AimObject);
}

void WS_MouseLook2D::Update() {
    engine::Camera* camera = CurrentCamera.get();
    // The camera set by hand wins, then the main one, then one found by search; with none, the
    // last aim is kept.
    if (!camera) camera = engine::Camera::main();
    if (!camera) camera = engine::Engine::Current().FindObjectOfType<engine::Camera>();
    if (!camera) return;
    const engine::Ray ray = camera->ScreenPointToRay(engine::Input::mousePosition());
    if (auto hit = engine::Physics::Raycast(ray, MaxAimRange)) {
        AimPoint = hit->point;
        AimObject = &hit->gameObject();
    } else {
        AimPoint = ray.GetPoint(MaxAimRange);
        // Cleared so that it does not go on naming an earlier hit.
        AimObject = nullptr;
    }
    engine::Transform& self = transform();
    const glm::vec3 here = self.position();
    // Locks apply after the cast, so AimPoint may differ from the hit: with LockZ, an object at z
    // 0 and a hit at (3, 2, 8) give (3, 2, 0).
    if (LockX) AimPoint.x = here.x;
    if (LockY) AimPoint.y = here.y;
    if (LockZ) AimPoint.z = here.z;
    self.LookAt(AimPoint);
}

} // namespace game
