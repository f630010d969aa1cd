/*
 * Turns input into CharacterController moves, one frame at a time. Start records the standing
 * height and the eye height; Update then picks what the frame is: nothing while frozen, one climb
 * step while climbing, otherwise crouch, walk, jump and gravity joined in a single Move. Vertical
 * speed carries over between frames, and the collision flags that Move returns correct it at
 * floors and ceilings. Climb only sets up the state that ClimbStep works through in the Updates
 * that follow. A body whose player is dead or restarting still falls.
 */
#include "kits/fps/FPSRigidBodyWalker.h"

#include <algorithm>

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/Camera.h"
#include "engine/physics/components/CharacterController.h"
#include "engine/time/Time.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/fps/FpsInput.h"

namespace kits {

namespace {
constexpr float kGroundStick = 2.0f;  // keeps a walking body pressed onto slopes and steps
}

void FPSRigidBodyWalker::Reflect(engine::TypeBuilder<FPSRigidBodyWalker>& t) {
    t.Field("walkSpeed", &FPSRigidBodyWalker::walkSpeed)
        .Field("sprintSpeed", &FPSRigidBodyWalker::sprintSpeed)
        .Field("crouchSpeed", &FPSRigidBodyWalker::crouchSpeed)
        .Field("jumpSpeed", &FPSRigidBodyWalker::jumpSpeed)
        .Field("gravity", &FPSRigidBodyWalker::gravity)
        .Field("crouchHeight", &FPSRigidBodyWalker::crouchHeight)
        .Field("standHeight", &FPSRigidBodyWalker::standHeight)
        .Field("sprintActive", &FPSRigidBodyWalker::sprintActive)
        .Field("frozen", &FPSRigidBodyWalker::frozen)
        .Field("view", &FPSRigidBodyWalker::view)
        .Field("climbSpeed", &FPSRigidBodyWalker::climbSpeed)
        .Field("climbOverTime", &FPSRigidBodyWalker::climbOverTime)
        .Field("climbing", &FPSRigidBodyWalker::climbing_)
        .Method("SetFrozen", &FPSRigidBodyWalker::SetFrozen)
        .Method("SetSprintActive", &FPSRigidBodyWalker::SetSprintActive);
}

engine::GameObject* FPSRigidBodyWalker::View() const {
    if (engine::GameObject* v = view.get()) return v;
    if (auto* cam = gameObject().GetComponentInChildren<engine::Camera>(true)) return &cam->gameObject();
    return nullptr;
}

void FPSRigidBodyWalker::Start() {
    auto* cc = GetComponent<engine::CharacterController>();
    if (cc && standHeight <= 0.0f) standHeight = cc->height();
    // The body itself is refused as a view: Crouch shifts the view's local position, which would
    // then move the whole body.
    if (engine::GameObject* v = View(); v && v != &gameObject()) {
        viewStandY_ = v->transform().localPosition().y;
        viewKnown_ = true;
    }
}

bool FPSRigidBodyWalker::isGrounded() const {
    auto* cc = GetComponent<engine::CharacterController>();
    return cc && cc->isGrounded();
}

void FPSRigidBodyWalker::Crouch(bool want) {
    auto* cc = GetComponent<engine::CharacterController>();
    if (!cc || want == crouching_) return;
    const float from = cc->height();
    // The min keeps a crouch from raising the body when crouchHeight is set above standHeight.
    const float target = want ? std::min(crouchHeight, standHeight) : standHeight;
    const float bodyBefore = transform().position().y;
    if (!cc->SetHeight(target)) return;  // no room to stand: stay down and try again next frame
    crouching_ = want;
    // The eyes go down (or up) by the whole change of height; whatever the body
    // itself moved is already carried by the view.
    if (engine::GameObject* v = View(); v && viewKnown_) {
        // Going from 1.8 to 1.2 changes the height by -0.6. If the resize already moved the body
        // by -0.3, the view drops only another -0.3 locally.
        const float bodyMoved = transform().position().y - bodyBefore;
        glm::vec3 p = v->transform().localPosition();
        p.y += (target - from) - bodyMoved;
        // Standing restores the recorded height exactly, so repeated crouches cannot add up to a
        // drift.
        if (!want) p.y = viewStandY_;
        v->transform().SetLocalPosition(p);
    }
}

void FPSRigidBodyWalker::Update() {
    auto* cc = GetComponent<engine::CharacterController>();
    const float dt = engine::Time::deltaTime();
    if (!cc || !cc->isActiveAndEnabled() || dt <= 0.0f) return;
    // Checked before the climb, so a climb is held while frozen and goes on afterwards. Zeroed
    // vertical speed makes a body released in mid-air fall from rest.
    if (frozen) {
        verticalSpeed_ = 0.0f;
        sprinting_ = false;
        return;
    }

    FpsInput* in = GetComponent<FpsInput>();
    FPSPlayer* player = GetComponent<FPSPlayer>();
    const bool canAct = in && !(player && (player->IsDead() || player->restarting));

    if (climbing_) {
        ClimbStep(*cc, dt);
        return;
    }
    Crouch(canAct && in->crouch);

    glm::vec2 move(0.0f);
    if (canAct) move = glm::vec2(in->moveX, in->moveY);
    // Only long input is shortened: (1, 1) becomes about (0.71, 0.71), so diagonals are no faster,
    // while a half-pushed stick still walks at half speed.
    if (glm::length(move) > 1.0f) move = glm::normalize(move);
    // Along the body's facing, kept level.
    glm::vec3 forward = transform().forward();
    forward.y = 0.0f;
    forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
    const glm::vec3 right(forward.z, 0.0f, -forward.x);
    sprinting_ = canAct && !crouching_ && (sprintActive || in->sprint) && glm::length(move) > 0.0f;
    const float speed = crouching_ ? crouchSpeed : (sprinting_ ? sprintSpeed : walkSpeed);
    const glm::vec3 horizontal = (right * move.x + forward * move.y) * speed;

    const bool grounded = cc->isGrounded();
    // Drops the fall speed built up by gravity while standing; otherwise walking off a ledge would
    // start at a high speed.
    if (grounded && verticalSpeed_ < 0.0f) verticalSpeed_ = -kGroundStick;
    if (canAct && in->jump && grounded && !crouching_) verticalSpeed_ = jumpSpeed;
    verticalSpeed_ -= gravity * dt;

    const engine::CollisionFlags flags = cc->Move((horizontal + glm::vec3(0, verticalSpeed_, 0)) * dt);
    // A bumped ceiling ends the rise at once instead of holding the body there until gravity uses
    // up the jump.
    if (engine::HasFlag(flags, engine::CollisionFlags::Above) && verticalSpeed_ > 0.0f) verticalSpeed_ = 0.0f;
    if (engine::HasFlag(flags, engine::CollisionFlags::Below) && verticalSpeed_ < 0.0f) verticalSpeed_ = -kGroundStick;
}

void FPSRigidBodyWalker::Climb(const glm::vec3& top) {
    if (climbing_ || frozen) return;
    climbing_ = true;
    climbOver_ = false;
    climbOverSpent_ = 0.0f;
    climbTop_ = top;
    verticalSpeed_ = 0.0f;
    // Tried once here, since Update skips Crouch during a climb; without headroom the body climbs
    // crouched.
    Crouch(false);
}

void FPSRigidBodyWalker::ClimbStep(engine::CharacterController& cc, float dt) {
    const glm::vec3 at = transform().position();
    if (!climbOver_) {
        if (at.y < climbTop_.y) {
            // Up past the top by less than a frame's rise, so the step over clears the edge.
            const engine::CollisionFlags flags = cc.Move(glm::vec3(0.0f, climbSpeed * dt, 0.0f));
            // Something overhead: the climb is over where the body is.
            if (engine::HasFlag(flags, engine::CollisionFlags::Above)) climbing_ = false;
            return;
        }
        // Latched, so a body that sinks slightly below the top while stepping over does not start
        // rising again.
        climbOver_ = true;
    }
    glm::vec3 step = climbTop_ - at;
    step.y = 0.0f;
    const float left = glm::length(step);
    climbOverSpent_ += dt;
    // The time limit ends the step over even when something blocks the way to the top point.
    if (left < 0.05f || climbOverSpent_ >= climbOverTime) {
        climbing_ = false;
        verticalSpeed_ = -kGroundStick;
        return;
    }
    const float reach = walkSpeed * dt;
    // Scales the step down to one frame's walk: with 0.2 left and a reach of 0.08 it moves 0.4 of
    // the way; a shorter rest is covered whole.
    cc.Move(left > reach ? step * (reach / left) : step);
}

} // namespace kits
