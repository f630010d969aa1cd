#pragma once
// An upright capsule moved only by Move/SimpleMove, sliding along walls, climbing
// steps up to stepOffset and standing on slopes up to slopeLimit. The object's
// transform follows the capsule; moving the transform by hand teleports it.
// Radius grows with the larger of the object's X/Z scale, height with its Y scale.
//
// Other colliders see it as a collider (rays hit it, triggers report it); it is
// never carried by a Rigidbody. Disabling the component takes the capsule out of
// the world (the usual way to teleport a character is to move it while disabled).
#include "engine/physics/components/Collider.h"

namespace engine {

class CharacterController : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    // Resizes keeping the capsule's bottom where it is (crouching). Growing is
    // refused (false, nothing changes) when the taller capsule would not fit.
    bool SetHeight(float height);
    float stepOffset() const { return stepOffset_; }
    void SetStepOffset(float stepOffset);
    float slopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees);
    float skinWidth() const { return skinWidth_; }
    void SetSkinWidth(float skinWidth);

    // Moves by `motion` (world units, this frame); gravity is the caller's business.
    // On a controller that is not live nothing moves and an error is logged.
    CollisionFlags Move(const glm::vec3& motion);
    // Moves at `speed` units per second for this frame's delta time, ignoring its
    // vertical part, and falls under gravity. Returns isGrounded.
    bool SimpleMove(const glm::vec3& speed);

    bool isGrounded() const;
    CollisionFlags collisionFlags() const;
    glm::vec3 velocity() const;  // of the last move
    CharacterId characterId() const { return character_; }

    static void Reflect(TypeBuilder<CharacterController>& t);

protected:
    void Describe(ColliderDesc& desc, const glm::vec3& scale) const override;
    bool CarriedByBodies() const override { return false; }
    void AddToWorld() override;
    void RemoveFromWorld() override;
    void SyncToWorld(PhysicsWorld& world) override;

private:
    // World offset from the object's position to the capsule centre.
    glm::vec3 CentreOffset() const;
    void FollowCapsule(PhysicsWorld& world);
    void PushTransform(PhysicsWorld& world);
    void Recreate();

    float radius_ = 0.5f;
    float height_ = 2.0f;
    float stepOffset_ = 0.3f;
    float slopeLimit_ = 45.0f;
    float skinWidth_ = 0.08f;

    CharacterId character_;
    glm::vec3 syncPosition_{0.0f};  // transform position as last written or pushed
    glm::vec3 fallVelocity_{0.0f};  // SimpleMove's gravity
};

} // namespace engine
