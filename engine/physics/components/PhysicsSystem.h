#pragma once
// Puts the physics world under the scene: owns the PhysicsWorld, keeps the live
// rigidbodies and colliders, and once per fixed step
//   1. pushes hand-made changes to the world (moved static colliders, kinematic
//      bodies following their transforms, teleported dynamic bodies, characters,
//      layer changes),
//   2. steps the world by the fixed delta time,
//   3. writes the poses of awake dynamic bodies to their transforms,
//   4. delivers the step's contact events: OnCollisionEnter/Stay/Exit and
//      OnTriggerEnter/Stay/Exit to every enabled component of both objects (and of
//      the carrying Rigidbody's object when a child collider of a compound body is
//      involved). Targets are resolved by id before every call, so callbacks may
//      destroy or disable anything; components being destroyed are skipped.
// Colliders are named in the world by their component's ObjectId (userData), never
// by pointer. The steady state allocates nothing here.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

class PhysicsSystem : public EngineSystem {
public:
    PhysicsSystem() = default;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The current engine's system.
    static PhysicsSystem& Current();

    PhysicsWorld& world() { return world_; }
    const PhysicsWorld& world() const { return world_; }

    void FixedStep() override;
    // Step 1 above on its own; queries made between steps see only what was pushed.
    void SyncTransforms();
    // Attaches colliders whose carrier went away while their objects were being
    // deactivated (cheap when there are none).
    void FlushPending();

    // userData of a collider: its component's ObjectId, packed.
    static uint64_t Pack(ObjectId id) { return (static_cast<uint64_t>(id.index) << 32) | id.generation; }
    static ObjectId Unpack(uint64_t data) {
        return ObjectId{static_cast<uint32_t>(data >> 32), static_cast<uint32_t>(data & 0xffffffffu)};
    }
    // The live Collider component named by userData, or nullptr.
    static Collider* ResolveCollider(uint64_t userData);

    // The live Rigidbody on this object (not its parents), or nullptr. Constant time,
    // so finding a collider's carrier does not scan the object's components.
    Rigidbody* LiveBodyOn(const GameObject& object) const;

    size_t bodyCount() const { return bodies_.size(); }
    size_t colliderCount() const { return colliders_.size(); }

private:
    friend class Collider;
    friend class Physics;
    friend class Rigidbody;

    template <class T>
    static void AddLive(std::vector<T*>& list, T& item);
    template <class T>
    static void RemoveLive(std::vector<T*>& list, T& item);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void QueueAttach(Collider& collider);
    // Live Rigidbodies above this body's object (parents' poses are written first).
    int BodyDepth(const Rigidbody& body) const;
    void DeliverEvents();
    void Deliver(const ContactEvent& event, bool sideA);
    void DeliverTo(ObjectId objectId, const ContactEvent& event, bool sideA);

    PhysicsWorld world_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> colliders_;
    using BodyMap = std::unordered_map<const GameObject*, Rigidbody*>;
    // Enters body as the one of its object unless the object has one; reuses a kept node.
    void MapBody(const GameObject& object, Rigidbody& body);
    BodyMap bodyByObject_;  // live bodies by their object
    std::vector<BodyMap::node_type> spareBodyNodes_; // nodes of bodies gone, for the next ones
    std::vector<ObjectId> pending_;       // colliders waiting for a carrier
    std::vector<ContactEvent> events_;    // this step's events, copied: callbacks may touch the world
    std::vector<ColliderId> overlapScratch_;
};

} // namespace engine
