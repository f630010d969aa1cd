#pragma once
// Plain value types shared by the physics world and its users: ids, descriptors,
// query results and contact events. No Bullet types leak through here.
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

// Ids are a slot index plus a generation. A slot is reused after its object is
// destroyed, with a new generation, so a stale id never reaches the new object:
// the world ignores calls made with it and getters return neutral values.
struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool valid() const { return generation != 0; }
    friend bool operator==(const BodyId&, const BodyId&) = default;
};

struct ColliderId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool valid() const { return generation != 0; }
    friend bool operator==(const ColliderId&, const ColliderId&) = default;
};

struct CharacterId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool valid() const { return generation != 0; }
    friend bool operator==(const CharacterId&, const CharacterId&) = default;
};

enum class BodyType : uint8_t { Static, Dynamic, Kinematic };

// How AddForce interprets its vector:
//   Force          continuous force in newtons, applied over the next step (mass-dependent)
//   Acceleration   continuous acceleration, applied over the next step (ignores mass)
//   Impulse        instant change of momentum (mass-dependent)
//   VelocityChange instant change of velocity (ignores mass)
enum class ForceMode : uint8_t { Force, Acceleration, Impulse, VelocityChange };

enum class ColliderShape : uint8_t { Box, Sphere, Capsule };

enum class ContactPhase : uint8_t { Enter, Stay, Exit };

// What a character touched during its last Move.
enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
constexpr bool HasFlag(CollisionFlags set, CollisionFlags flag) { return (set & flag) != CollisionFlags::None; }

struct BodyDesc {
    BodyType type = BodyType::Dynamic;
    float mass = 1.0f;                       // kilograms; must be > 0 unless the body is static
    glm::vec3 position{0.0f};                // body origin in world space
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float linearDrag = 0.0f;                 // velocity *= 1 / (1 + drag * dt) every step
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool continuousCollision = false;        // swept collision for fast, small bodies
    glm::bvec3 freezePosition{false};        // world axes along which the body never moves
    glm::bvec3 freezeRotation{false};        // world axes about which the body never turns
    uint64_t userData = 0;
};

struct ColliderDesc {
    ColliderShape shape = ColliderShape::Box;
    glm::vec3 size{1.0f};                    // box: full extents along the collider's axes
    float radius = 0.5f;                     // sphere and capsule
    float height = 2.0f;                     // capsule: full height including both caps
    int direction = 1;                       // capsule axis: 0 = X, 1 = Y, 2 = Z
    glm::vec3 center{0.0f};                  // offset from the body origin, in body space
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // orientation relative to the body
    bool isTrigger = false;                  // overlaps are reported, nothing is pushed
    int layer = 0;                           // 0..31
    float friction = 0.6f;                   // combined with the other collider by averaging
    float bounciness = 0.0f;                 // combined with the other collider by averaging
    uint64_t userData = 0;
};

// A capsule-shaped body for the player, moved only through PhysicsWorld::Move.
struct CharacterDesc {
    float radius = 0.5f;
    float height = 2.0f;                     // full height including both caps
    float stepOffset = 0.3f;                 // tallest ledge climbed without jumping
    float slopeLimit = 45.0f;                // degrees; steeper ground is a wall and slides
    float skinWidth = 0.08f;                 // gap kept between the capsule and geometry
    glm::vec3 position{0.0f};                // centre of the capsule
    int layer = 0;
    uint64_t userData = 0;
};

struct RayHit {
    ColliderId collider;
    BodyId body;                             // for a character, the slot of its CharacterId
    uint64_t userData = 0;                   // the collider's userData
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

// One touching (or overlapping, for triggers) pair of colliders. a and b are
// ordered by id so the same pair always reads the same way round.
struct ContactEvent {
    ContactPhase phase = ContactPhase::Enter;
    bool trigger = false;
    ColliderId a;
    ColliderId b;
    uint64_t userDataA = 0;
    uint64_t userDataB = 0;
    glm::vec3 point{0.0f};                   // deepest contact point, world space
    glm::vec3 normal{0.0f};                  // contact normal pointing from b towards a
    glm::vec3 relativeVelocity{0.0f};        // velocity of a minus velocity of b, before the step
};

// Triangle with outward-facing winding: cross(b - a, c - a) points out of the solid.
struct Triangle {
    glm::vec3 a{0.0f};
    glm::vec3 b{0.0f};
    glm::vec3 c{0.0f};
};

} // namespace engine
