#pragma once
// Walks the player's body with the CharacterController on the same object, from the
// FpsInput there: move along the body's facing (walk, sprint while the sprint
// control is held or `sprintActive` is set, slower crouched), jump when on the
// ground, fall under gravity. Crouching lowers the capsule (and the view with it);
// standing up waits until there is room. `frozen` stops all movement. A climbable
// edge (ClimbableEdge) starts a climb: straight up to the top's height, then over
// onto it, without gravity; the climb ends there.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class CharacterController;
class GameObject;
} // namespace engine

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
    float climbSpeed = 2.5f;     // upward speed on a climb
    float climbOverTime = 1.0f;  // longest time to step over the top
    // The view that drops with a crouch; none: the first camera below the body.
    engine::Handle<engine::GameObject> view;

    bool isCrouching() const { return crouching_; }
    bool isGrounded() const;
    bool isSprinting() const { return sprinting_; }
    float verticalSpeed() const { return verticalSpeed_; }
    bool isFrozen() const { return frozen; }
    void SetFrozen(bool value) { frozen = value; }
    void SetSprintActive(bool value) { sprintActive = value; }
    // Climbs to `top` (where the body's origin stands once over); a climb under way
    // keeps its top.
    void Climb(const glm::vec3& top);
    bool isClimbing() const { return climbing_; }

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<FPSRigidBodyWalker>& t);

private:
    void Crouch(bool want);
    // One frame of the climb under way.
    void ClimbStep(engine::CharacterController& cc, float dt);
    engine::GameObject* View() const;

    bool crouching_ = false;
    bool sprinting_ = false;
    float verticalSpeed_ = 0.0f;
    float viewStandY_ = 0.0f;
    bool viewKnown_ = false;
    bool climbing_ = false;
    bool climbOver_ = false;  // up at the top's height, stepping over
    float climbOverSpent_ = 0.0f;
    glm::vec3 climbTop_{0.0f};
};

} // namespace kits
