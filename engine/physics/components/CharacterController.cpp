/*
 * Drives a character capsule in the physics world and keeps the object's transform and that
 * capsule in step. Each move first pushes a transform changed by hand into the world, then moves
 * the capsule, then writes the result back to the transform; syncPosition_ records the last agreed
 * position, so a hand-made change can be told from the controller's own. Radius, step offset,
 * slope limit and skin width are fixed at creation, so changing one recreates the capsule, while
 * height is resized in place. While out of the world, setters only store values for the next
 * AddToWorld.
 */
#include "engine/physics/components/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/physics/components/PhysicsSystem.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

void RequireAtLeast(const char* where, float v, float least, const char* what) {
    // NaN compares false with everything, so v < least alone would let it through.
    if (!std::isfinite(v) || v < least)
        throw std::invalid_argument(std::string("CharacterController::") + where + ": " + what + " must be finite and >= " +
                                    std::to_string(least));
}

// Loaded values the world cannot take are corrected, with a warning.
float Corrected(const GameObject& o, const char* what, float v, float lo, float hi) {
    // NaN fails both comparisons and so reaches the correction below.
    if (v >= lo && v <= hi) return v;
    // Any non-finite value becomes lo, even positive infinity; a finite one goes to the nearer
    // bound. A slope limit of 120 becomes 90.
    const float fixed = std::clamp(std::isfinite(v) ? v : lo, lo, hi);
    Debug::LogWarning("CharacterController on '" + o.name() + "': " + what + " " + std::to_string(v) +
                      " is out of range; using " + std::to_string(fixed));
    return fixed;
}

constexpr float kMinRadius = 1e-3f;

} // namespace

void CharacterController::SetRadius(float radius) {
    RequireAtLeast("SetRadius", radius, kMinRadius, "radius");
    if (radius == radius_) return;
    radius_ = radius;
    Recreate();
}

bool CharacterController::SetHeight(float height) {
    RequireAtLeast("SetHeight", height, 0.0f, "height");
    // There is no capsule to test for room, so the height is accepted as it is.
    if (!inWorld_) {
        height_ = height;
        return true;
    }
    PhysicsWorld& world = PhysicsSystem::Current().world();
    ColliderDesc desc;
    const float previous = height_;
    // Describe reads height_, so the new value has to be in place before the call and is put back
    // if the world refuses it.
    height_ = height;
    Describe(desc, glm::abs(transform().lossyScale()));
    // The world must judge the fit at the object's present position, not where the capsule was
    // last synced.
    PushTransform(world);
    if (!world.SetHeight(character_, desc.height)) {
        height_ = previous;
        return false;
    }
    // Keeping the bottom in place shifts the centre: growing from 2 to 3 raises it by 0.5, and the
    // transform has to follow.
    FollowCapsule(world);
    return true;
}

void CharacterController::SetStepOffset(float stepOffset) {
    RequireAtLeast("SetStepOffset", stepOffset, 0.0f, "step offset");
    if (stepOffset == stepOffset_) return;
    stepOffset_ = stepOffset;
    Recreate();
}

void CharacterController::SetSlopeLimit(float degrees) {
    if (!std::isfinite(degrees) || degrees < 0.0f || degrees > 90.0f)
        throw std::invalid_argument("CharacterController::SetSlopeLimit: slope limit must be within 0..90 degrees");
    if (degrees == slopeLimit_) return;
    slopeLimit_ = degrees;
    Recreate();
}

void CharacterController::SetSkinWidth(float skinWidth) {
    RequireAtLeast("SetSkinWidth", skinWidth, 0.0f, "skin width");
    if (skinWidth == skinWidth_) return;
    skinWidth_ = skinWidth;
    Recreate();
}

void CharacterController::Describe(ColliderDesc& desc, const glm::vec3& scale) const {
    desc.shape = ColliderShape::Capsule;
    desc.direction = 1;
    // The minimum is applied again after scaling, since a tiny or zero scale would shrink a valid
    // radius below it.
    desc.radius = std::max(radius_ * std::max(scale.x, scale.z), kMinRadius);
    desc.height = height_ * scale.y;
}

glm::vec3 CharacterController::CentreOffset() const {
    const Transform& t = transform();
    // TransformPoint applies the object's rotation and scale to center_, so the offset is worked
    // out afresh on each use instead of being stored.
    return t.TransformPoint(center_) - t.position();
}

void CharacterController::AddToWorld() {
    if (inWorld_) return;
    const GameObject& o = gameObject();
    // Reflected fields bypass the setters, so each one is brought into range here, and the
    // corrected value is stored back in the component.
    radius_ = Corrected(o, "radius", radius_, kMinRadius, 1e6f);
    height_ = Corrected(o, "height", height_, 0.0f, 1e6f);
    stepOffset_ = Corrected(o, "step offset", stepOffset_, 0.0f, 1e6f);
    slopeLimit_ = Corrected(o, "slope limit", slopeLimit_, 0.0f, 90.0f);
    skinWidth_ = Corrected(o, "skin width", skinWidth_, 0.0f, 1e6f);

    ColliderDesc shape;
    Describe(shape, glm::abs(transform().lossyScale()));
    CharacterDesc desc;
    desc.radius = shape.radius;
    desc.height = shape.height;
    desc.stepOffset = stepOffset_;
    desc.slopeLimit = slopeLimit_;
    desc.skinWidth = skinWidth_;
    desc.position = transform().position() + CentreOffset();
    desc.layer = WorldLayer();
    desc.userData = PhysicsSystem::Pack(id());
    PhysicsWorld& world = PhysicsSystem::Current().world();
    character_ = world.CreateCharacter(desc);
    id_ = world.GetCharacterCollider(character_);
    layer_ = o.layer();
    syncPosition_ = transform().position();
    // Recreating the capsule also lands here, so changing the radius in mid-air restarts
    // SimpleMove's fall from zero.
    fallVelocity_ = glm::vec3(0.0f);
    inWorld_ = true;
    // Ignored pairs are bound to collider ids, so this has to follow the assignment of the new
    // id_.
    ReapplyIgnores();
}

void CharacterController::RemoveFromWorld() {
    if (!inWorld_) return;
    PhysicsSystem::Current().world().DestroyCharacter(character_);
    character_ = {};
    id_ = {};
    inWorld_ = false;
}

void CharacterController::Recreate() {
    if (!inWorld_) return;
    RemoveFromWorld();
    AddToWorld();
}

void CharacterController::PushTransform(PhysicsWorld& world) {
    const glm::vec3 p = transform().position();
    // Exact comparison is enough, because syncPosition_ is a copy of what the transform itself
    // reported.
    if (p == syncPosition_) return;
    world.SetPosition(character_, p + CentreOffset());
    syncPosition_ = p;
}

void CharacterController::FollowCapsule(PhysicsWorld& world) {
    Transform& t = transform();
    t.SetPosition(world.GetPosition(character_) - CentreOffset());
    // Read back instead of reusing the value just passed in, so rounding inside the transform is
    // not mistaken for a move by hand.
    syncPosition_ = t.position();
}

void CharacterController::SyncToWorld(PhysicsWorld& world) {
    if (!inWorld_) return;
    SyncLayer(world);
    PushTransform(world);
}

CollisionFlags CharacterController::Move(const glm::vec3& motion) {
    if (!inWorld_) {
        Debug::LogError("CharacterController.Move called on a controller that is not active ('" +
                        gameObject().name() + "')");
        return CollisionFlags::None;
    }
    PhysicsWorld& world = PhysicsSystem::Current().world();
    // Without this, a teleport made since the last sync would be overwritten by FollowCapsule
    // below.
    PushTransform(world);
    const CollisionFlags flags = world.Move(character_, motion, Time::deltaTime());
    FollowCapsule(world);
    return flags;
}

bool CharacterController::SimpleMove(const glm::vec3& speed) {
    if (!inWorld_) {
        Debug::LogError("CharacterController.SimpleMove called on a controller that is not active ('" +
                        gameObject().name() + "')");
        return false;
    }
    const float dt = Time::deltaTime();
    PhysicsWorld& world = PhysicsSystem::Current().world();
    if (world.IsGrounded(character_)) fallVelocity_ = glm::vec3(0.0f);
    // Gravity is multiplied by dt here for the velocity and once more below for the distance. From
    // rest with gravity -10 and dt 0.02, the velocity becomes -0.2 and the step -0.004.
    fallVelocity_ += world.Gravity() * dt;
    Move((glm::vec3(speed.x, 0.0f, speed.z) + fallVelocity_) * dt);
    const bool grounded = isGrounded();
    if (grounded) fallVelocity_ = glm::vec3(0.0f);
    return grounded;
}

bool CharacterController::isGrounded() const {
    // character_ is an empty handle outside the world, so inWorld_ is tested before it is used.
    return inWorld_ && PhysicsSystem::Current().world().IsGrounded(character_);
}

CollisionFlags CharacterController::collisionFlags() const {
    return inWorld_ ? PhysicsSystem::Current().world().GetCollisionFlags(character_) : CollisionFlags::None;
}

glm::vec3 CharacterController::velocity() const {
    return inWorld_ ? PhysicsSystem::Current().world().GetVelocity(character_) : glm::vec3(0.0f);
}

void CharacterController::Reflect(TypeBuilder<CharacterController>& t) {
    ReflectCollider(t);
    t.Field("radius", &CharacterController::radius_)
        .Field("height", &CharacterController::height_)
        .Field("stepOffset", &CharacterController::stepOffset_)
        .Field("slopeLimit", &CharacterController::slopeLimit_)
        .Field("skinWidth", &CharacterController::skinWidth_);
}

} // namespace engine
