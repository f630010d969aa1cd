#pragma once
// Scene queries and world settings for behaviour code, on the current engine's
// physics world. Results name Collider components; their pointers are valid for the
// current frame (keep Handles across frames).
//
// Layer masks are bit sets of object layers (0..31). Raycasts and sphere casts skip
// the "Ignore Raycast" layer (2) unless asked for it; overlaps test every layer.
// Queries hit triggers unless hitTriggers is false. Rays do not report colliders they
// start inside. Non-finite input throws std::invalid_argument.
// Queries see the world as of the last fixed step (or SyncTransforms): an object
// moved by hand since then is found where it was.
#include <limits>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/graphics/Camera.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;   // the body carrying the collider, or none
    Transform* transform = nullptr;   // the rigidbody's transform, else the collider's
    GameObject& gameObject() const;   // the collider's object
};

class Physics {
public:
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr int AllLayers = ~0;
    static constexpr int DefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                             float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                                             bool hitTriggers = true);
    static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfinity,
                                             int layerMask = DefaultRaycastLayers, bool hitTriggers = true);
    // Every collider along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                              float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                                              bool hitTriggers = true);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              int layerMask = DefaultRaycastLayers, bool hitTriggers = true);
    // The same into `out` (cleared first); with a kept vector no call allocates once it
    // has grown to the largest result (per-frame queries).
    static void RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask,
                           bool hitTriggers, std::vector<RaycastHit>& out);
    // The first collider between two points.
    static std::optional<RaycastHit> Linecast(const glm::vec3& start, const glm::vec3& end,
                                              int layerMask = DefaultRaycastLayers, bool hitTriggers = true);
    // Sweeps a sphere; colliders it starts in are not reported.
    static std::optional<RaycastHit> SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                                float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                                                bool hitTriggers = true);

    // Colliders meeting the sphere, in a stable order.
    static std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, int layerMask = AllLayers,
                                                bool hitTriggers = true);
    // Same into a caller's vector (cleared first), without allocating once it has grown.
    static size_t OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                                int layerMask = AllLayers, bool hitTriggers = true);
    static bool CheckSphere(const glm::vec3& center, float radius, int layerMask = AllLayers, bool hitTriggers = true);

    // Ignored pairs never touch nor raise events. Both colliders must be live; the
    // setting lasts until either is disabled.
    static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider& a, const Collider& b);
    // Layers 0..31 (std::invalid_argument outside).
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    static glm::vec3 gravity();
    static void SetGravity(const glm::vec3& gravity);

    // Pushes objects moved by hand to the world now, instead of at the next fixed step.
    static void SyncTransforms();
};

} // namespace engine
