#pragma once
// Rigid body physics on Bullet, with the behaviour the game code is written
// against: bodies (static, dynamic, kinematic) carrying box, sphere
// and capsule colliders, triggers, a layer collision matrix, Enter/Stay/Exit
// contact events, ray / sphere queries and a capsule character controller.
//
// Ids are generational: a call with a stale id (destroyed object) does nothing
// and getters return neutral values. Malformed input (negative sizes, layers
// outside 0..31, non-finite vectors) throws std::invalid_argument.
//
// Allocation: Step() allocates nothing of its own in the steady state (event and
// pair buffers keep their capacity); Bullet allocates when new overlapping pairs
// or contact manifolds appear beyond what its pools already hold, and its
// compound-vs-compound pairs use small temporary arrays. Queries allocate only
// when a result vector has to grow. Creating, changing or destroying bodies and
// colliders allocates.
//
// Not thread-safe: queries share scratch objects, so one thread at a time.
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace engine {

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- World settings -------------------------------------------------------
    void SetGravity(const glm::vec3& gravity);
    glm::vec3 Gravity() const;
    // Whether colliders on layers a and b touch; every pair collides by default.
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
    // Ignored pairs never produce contacts or events; pass false to undo.
    void IgnoreCollision(ColliderId a, ColliderId b, bool ignore = true);
    bool IsCollisionIgnored(ColliderId a, ColliderId b) const;

    // --- Bodies ---------------------------------------------------------------
    BodyId CreateBody(const BodyDesc& desc);
    void DestroyBody(BodyId body);
    bool IsAlive(BodyId body) const;
    BodyType GetBodyType(BodyId body) const;
    uint64_t GetUserData(BodyId body) const;

    glm::vec3 GetPosition(BodyId body) const;
    glm::quat GetRotation(BodyId body) const;
    // Teleports: no velocity results, sleeping bodies wake.
    void SetPosition(BodyId body, const glm::vec3& position);
    void SetRotation(BodyId body, const glm::quat& rotation);
    // Kinematic bodies: moves to the pose over the next step, pushing dynamic
    // bodies on the way. Other bodies are teleported.
    void MoveKinematic(BodyId body, const glm::vec3& position, const glm::quat& rotation);
    // World-space centre of mass (the point forces without a position act on).
    glm::vec3 GetCenterOfMass(BodyId body) const;

    glm::vec3 GetVelocity(BodyId body) const;
    glm::vec3 GetAngularVelocity(BodyId body) const;
    void SetVelocity(BodyId body, const glm::vec3& velocity);          // dynamic only
    void SetAngularVelocity(BodyId body, const glm::vec3& velocity);   // dynamic only

    // Switches between dynamic and kinematic; static bodies stay static.
    void SetKinematic(BodyId body, bool kinematic);
    void SetUseGravity(BodyId body, bool useGravity);
    void SetMass(BodyId body, float mass);
    float GetMass(BodyId body) const;
    void SetDrag(BodyId body, float linearDrag, float angularDrag);
    void SetFrozenAxes(BodyId body, const glm::bvec3& position, const glm::bvec3& rotation);
    void SetContinuousCollision(BodyId body, bool continuous);

    // Forces act on dynamic bodies only and wake them.
    void AddForce(BodyId body, const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(BodyId body, const glm::vec3& force, const glm::vec3& position,
                            ForceMode mode = ForceMode::Force);
    void AddTorque(BodyId body, const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // Pushes the body's centre of mass away from the explosion, with strength
    // falling linearly from `force` at the centre to zero at `radius` (0 = no
    // falloff, unlimited reach). The direction is taken from a point
    // `upwardsModifier` below the explosion, so bodies are thrown upwards.
    void AddExplosionForce(BodyId body, float force, const glm::vec3& position, float radius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    bool IsSleeping(BodyId body) const;
    void WakeUp(BodyId body);

    // --- Colliders --------------------------------------------------------------
    ColliderId AddCollider(BodyId body, const ColliderDesc& desc);
    void RemoveCollider(ColliderId collider);
    bool IsAlive(ColliderId collider) const;
    BodyId GetColliderBody(ColliderId collider) const;
    uint64_t GetColliderUserData(ColliderId collider) const;
    int GetColliderLayer(ColliderId collider) const;
    void SetTrigger(ColliderId collider, bool isTrigger);
    void SetColliderEnabled(ColliderId collider, bool enabled);
    void SetColliderLayer(ColliderId collider, int layer);

    // World-space triangles of every enabled, solid collider on static bodies
    // whose layer is in layerMask (for building the navigation mesh).
    std::vector<Triangle> StaticGeometry(uint32_t layerMask = ~0u) const;

    // --- Simulation ---------------------------------------------------------------
    // Advances exactly one step of dt seconds (dt <= 0 or non-finite: nothing happens).
    void Step(float dt);
    // Contact events produced by the last Step, ordered by collider pair.
    const std::vector<ContactEvent>& Events() const;

    // --- Queries --------------------------------------------------------------------
    // Rays do not report colliders they start inside.
    std::optional<RayHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                  uint32_t layerMask = ~0u, bool hitTriggers = false) const;
    // Every collider the ray crosses, nearest first.
    std::vector<RayHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                   uint32_t layerMask = ~0u, bool hitTriggers = false) const;
    // The same into `out` (cleared first), which keeps its storage between calls.
    void RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                    bool hitTriggers, std::vector<RayHit>& out) const;
    // Colliders whose volume meets the sphere (exact shape test), ordered by id.
    // `out` is cleared first.
    void OverlapSphere(const glm::vec3& centre, float radius, uint32_t layerMask, std::vector<ColliderId>& out,
                       bool includeTriggers = true) const;
    // Sweeps a sphere; colliders already overlapping the start are not reported.
    std::optional<RayHit> SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                     float maxDistance, uint32_t layerMask = ~0u, bool hitTriggers = false) const;

    // --- Characters -----------------------------------------------------------------
    CharacterId CreateCharacter(const CharacterDesc& desc);
    void DestroyCharacter(CharacterId character);
    bool IsAlive(CharacterId character) const;
    // Moves by `displacement`, sliding along what is in the way, climbing steps
    // up to stepOffset and standing on slopes up to slopeLimit. Gravity is the
    // caller's business. `deltaTime` (when > 0) is used for GetVelocity;
    // otherwise the duration of the last Step is.
    CollisionFlags Move(CharacterId character, const glm::vec3& displacement, float deltaTime = 0.0f);
    bool IsGrounded(CharacterId character) const;
    CollisionFlags GetCollisionFlags(CharacterId character) const;
    glm::vec3 GetPosition(CharacterId character) const;   // centre of the capsule
    void SetPosition(CharacterId character, const glm::vec3& position);
    glm::vec3 GetVelocity(CharacterId character) const;   // last move / its duration
    // Resizes the capsule keeping its bottom where it is. Growing is refused
    // (returns false, nothing changes) when the taller capsule would not fit.
    bool SetHeight(CharacterId character, float height);
    float GetHeight(CharacterId character) const;
    ColliderId GetCharacterCollider(CharacterId character) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
