#pragma once
// Base of the collider components. A live collider (enabled, on an active object)
// is in the physics world: carried by the nearest Rigidbody on its object or an
// ancestor (children's colliders make a compound body), or else static, with a
// static body of its own that follows the object when it is moved by hand.
//
// Re-parenting a live collider's object is noticed at the next step (or
// SyncTransforms), which re-attaches it to whatever should carry it then.
//
// Sizes are in the object's local units: the object's world scale applies. The
// layer is the object's layer. Trigger colliders report overlaps
// (OnTriggerEnter/Stay/Exit) and push nothing.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {

class PhysicsSystem;
class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool isTrigger);
    glm::vec3 center() const { return center_; }
    void SetCenter(const glm::vec3& center);  // throws std::invalid_argument when not finite

    // The Rigidbody carrying this collider, or none (static, or not live).
    Rigidbody* attachedRigidbody() const { return body_; }
    // The collider in the physics world; invalid while the component is not live.
    ColliderId colliderId() const { return id_; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Shape and size, with the object's absolute world scale applied. `center`,
    // `rotation`, `layer`, `isTrigger` and `userData` are filled in by the caller.
    virtual void Describe(ColliderDesc& desc, const glm::vec3& scale) const = 0;
    // Rigidbodies carry colliders; the character controller is a body of its own.
    virtual bool CarriedByBodies() const { return true; }
    virtual void AddToWorld();
    virtual void RemoveFromWorld();
    // Pushes hand-made changes of the object (pose, scale, layer) to the world;
    // called before every step.
    virtual void SyncToWorld(PhysicsWorld& world);
    // Builds the collider again after a change of shape, keeping ignored pairs.
    void Rebuild();
    void ReapplyIgnores();
    void SyncLayer(PhysicsWorld& world);
    // The object's layer as the world takes it (0..31; others are warned about and read as 0).
    int WorldLayer() const;

    template <class T>
    static void ReflectCollider(TypeBuilder<T>& t) {
        t.Field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger_))
            .Field("center", static_cast<glm::vec3 T::*>(&Collider::center_));
    }

    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};

    bool inWorld_ = false;
    ColliderId id_;
    int layer_ = 0;  // the object's layer as last pushed

private:
    friend class Physics;
    friend class PhysicsSystem;
    friend class Rigidbody;

    // The nearest Rigidbody above (or on) this object that has a body, skipping `except`.
    Rigidbody* FindCarrier(const Rigidbody* except) const;
    // Shape placed relative to a body at the given pose.
    ColliderDesc MakeDesc(const glm::vec3& bodyPosition, const glm::quat& bodyRotation) const;
    void Attach(Rigidbody* carrier);
    // Moves the collider to whatever should carry it now.
    void Rehome(const Rigidbody* except);
    void ForgetIgnores();

    Rigidbody* body_ = nullptr;       // carrier, or none for a static collider
    BodyId ownBody_;                  // the static body of a collider nobody carries
    // Static colliders: the object's world pose as last pushed. Carried colliders:
    // the collider's pose relative to the body.
    glm::vec3 syncPosition_{0.0f};
    glm::quat syncRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 syncScale_{1.0f};
    const Transform* syncParent_ = nullptr;  // compared only: a new parent may mean a new carrier
    int liveIndex_ = -1;              // position in the system's live list
    std::vector<ObjectId> ignored_;   // colliders this one ignores (kept across rebuilds)
};

} // namespace engine
