#pragma once
// A body moved by the physics simulation. While live it owns a body in the world at
// its object's pose, carrying the colliders of its object and of children that no
// nearer Rigidbody claims. Dynamic bodies write their pose to the transform after
// every fixed step; a dynamic body whose transform was moved by hand is teleported
// there. Kinematic bodies follow their transform (or MovePosition/MoveRotation),
// pushing dynamic bodies on the way. A dynamic body under another one moves on its
// own: its pose is written after its parent's, so the parent does not drag it.
//
// Forces, velocities and sleep act on dynamic bodies while live; on a body that is
// not live they do nothing and getters read zero. Bad values (non-finite vectors,
// mass <= 0, negative drag) throw std::invalid_argument from the setters; in loaded
// content they are corrected with a warning when the body is created.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/registry/EnumName.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {

class Collider;
class PhysicsSystem;
class PhysicsWorld;

// Axes a body may not move along or turn about (world axes); values combine as flags.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr bool EnumFlags(RigidbodyConstraints) { return true; }
constexpr auto EnumNames(RigidbodyConstraints) {
    using enum RigidbodyConstraints;
    return std::to_array<EnumName<RigidbodyConstraints>>(
        {{"None", None}, {"FreezePositionX", FreezePositionX}, {"FreezePositionY", FreezePositionY},
         {"FreezePositionZ", FreezePositionZ}, {"FreezeRotationX", FreezeRotationX},
         {"FreezeRotationY", FreezeRotationY}, {"FreezeRotationZ", FreezeRotationZ},
         {"FreezePosition", FreezePosition}, {"FreezeRotation", FreezeRotation}, {"FreezeAll", FreezeAll}});
}

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasConstraint(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

enum class CollisionDetectionMode : int { Discrete = 0, Continuous = 1, ContinuousDynamic = 2, ContinuousSpeculative = 3 };
constexpr auto EnumNames(CollisionDetectionMode) {
    using enum CollisionDetectionMode;
    return std::to_array<EnumName<CollisionDetectionMode>>({{"Discrete", Discrete},
                                                            {"Continuous", Continuous},
                                                            {"ContinuousDynamic", ContinuousDynamic},
                                                            {"ContinuousSpeculative", ContinuousSpeculative}});
}

class Rigidbody : public Component {
public:
    float mass() const { return mass_; }
    void SetMass(float mass);
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float angularDrag);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity);
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool isKinematic);
    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints constraints);
    CollisionDetectionMode collisionDetectionMode() const { return collisionDetection_; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode);

    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    glm::vec3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(const glm::vec3& velocity);
    // Pose of the body; setting it teleports the body and its object at once.
    glm::vec3 position() const;
    void SetPosition(const glm::vec3& position);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& rotation);
    glm::vec3 worldCenterOfMass() const;

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const glm::vec3& localForce, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // Pushes the body away from `position`; the strength falls linearly to zero at
    // `radius` (0: no falloff), aimed from `upwardsModifier` below the explosion.
    void AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    // Kinematic bodies move there during the next fixed step, pushing what is in
    // the way; the transform follows after the step. Dynamic bodies are teleported.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);

    bool IsSleeping() const;
    void WakeUp();

    BodyId bodyId() const { return body_; }
    const std::vector<Collider*>& attachedColliders() const { return colliders_; }

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<Rigidbody>& t);

private:
    friend class PhysicsSystem;
    friend class Collider;

    BodyDesc MakeDesc() const;
    glm::bvec3 FrozenPosition() const;
    glm::bvec3 FrozenRotation() const;
    void SanitizeLoadedValues();
    void RecordTransform();
    // Before a step: pushes moves of the transform and pending Move* calls.
    void SyncToWorld(PhysicsWorld& world);
    // After a step: writes the body's pose to the transform.
    void SyncFromWorld(PhysicsWorld& world);

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    CollisionDetectionMode collisionDetection_ = CollisionDetectionMode::Discrete;

    BodyId body_;
    std::vector<Collider*> colliders_;  // carried colliders, in attach order
    std::vector<Collider*> claimScratch_; // OnEnable: the colliders below, kept between uses
    int liveIndex_ = -1;                // position in the system's live list
    int depth_ = 0;                     // Rigidbodies above this one: parents' poses are written first
    glm::vec3 syncPosition_{0.0f};      // transform pose as last pushed or written
    glm::quat syncRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    glm::vec3 movePosition_{0.0f};
    glm::quat moveRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace engine
