#pragma once
// Walks the player's body with the CharacterController on the same object, from the
// FpsInput there: move along the body's facing (walk, sprint while the sprint
// control is held or `sprintActive` is set, slower crouched), jump when on the
// ground, fall under gravity. Crouching lowers the capsule (and the view with it);
// standing up waits until there is room. `frozen` stops all movement.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class GameObject;
}

namespace kits {

class FPSRigidBodyWalker : public engine::Component {
public:
    float walkSpeed = 4.0f;
    float sprintSpeed = 7.0f;
    float crouchSpeed = 2.0f;
    float jumpSpeed = 5.5f;      // upward speed at take-off
    float gravity = 20.0f;
    float crouchHeight = 1.2f;
    float standHeight = 0.0f;    // 0: the controller's height at start
    bool sprintActive = false;   // set by the game: sprint regardless of the control
    bool frozen = false;
    // The view that drops with a crouch; none: the first camera below the body.
    engine::Handle<engine::GameObject> view;

    bool isCrouching() const { return crouching_; }
    bool isGrounded() const;
    bool isSprinting() const { return sprinting_; }
    float verticalSpeed() const { return verticalSpeed_; }
    bool isFrozen() const { return frozen; }
    void SetFrozen(bool value) { frozen = value; }
    void SetSprintActive(bool value) { sprintActive = value; }

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<FPSRigidBodyWalker>& t);

private:
    void Crouch(bool want);
    engine::GameObject* View() const;

    bool crouching_ = false;
    bool sprinting_ = false;
    float verticalSpeed_ = 0.0f;
    float viewStandY_ = 0.0f;
    bool viewKnown_ = false;
};

} // namespace kits
