#pragma once
// The player's input for this frame, as plain fields. The game's input bridge (or
// FpsInputFromDevices in a kit-only scene) writes them every frame before the kit's
// walker, mouse look and weapons read them. "Pressed" fields are true for the one
// frame of the press; "held" fields stay true while the control is down.
#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace kits {

class FpsInput : public engine::Component {
public:
    float moveX = 0.0f;        // strafe, -1 (left) .. 1 (right)
    float moveY = 0.0f;        // walk, -1 (back) .. 1 (forward)
    float lookX = 0.0f;        // yaw input this frame (positive turns right)
    float lookY = 0.0f;        // pitch input this frame (positive looks up)
    bool fire = false;         // held
    bool firePressed = false;  // pressed this frame
    bool reload = false;       // pressed this frame
    bool zoom = false;         // held
    bool crouch = false;       // held
    bool jump = false;         // pressed this frame
    bool sprint = false;       // held
    bool grenade = false;      // held: a throw starts when it goes down
    bool nextWeapon = false;   // pressed this frame
    bool fireHold = false;     // auto-fire: fire as if the trigger were held

    // Clears every field (the player is dead, restarting or frozen).
    void Clear();

    static void Reflect(engine::TypeBuilder<FpsInput>& t);
};

} // namespace kits
