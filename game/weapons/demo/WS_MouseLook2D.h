#pragma once
// Pointer aiming: casts the camera ray through the pointer and turns the object to
// look at what it hits (or at the ray's end); locked axes of the aim point keep the
// object's own coordinate, so a side-scroller aims in its plane.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class Camera;
class GameObject;
} // namespace engine

namespace game {

class WS_MouseLook2D : public engine::Component {
public:
    engine::Handle<engine::Camera> CurrentCamera;  // the main camera when not set
    float MaxAimRange = 10000.0f;
    bool LockX = false, LockY = false, LockZ = false;

    // --- State (readable by name) ------------------------------------------------------
    glm::vec3 AimPoint{0.0f};
    engine::Handle<engine::GameObject> AimObject;

    void Update() override;

    static void Reflect(engine::TypeBuilder<WS_MouseLook2D>& t);
};

} // namespace game
