#pragma once
// What a collision callback (OnCollisionEnter/Stay/Exit) is told about the contact,
// seen from the receiving side. The pointers are valid during the callback only:
// keep Handles to hold on to anything across frames.
#include <glm/vec3.hpp>

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct Collision {
    Collider* collider = nullptr;      // the other collider
    GameObject* gameObject = nullptr;  // the other collider's object
    Transform* transform = nullptr;    // the other rigidbody's transform, else the other collider's
    Rigidbody* rigidbody = nullptr;    // the rigidbody carrying the other collider, or none
    Collider* thisCollider = nullptr;  // the receiving side's collider (a child one on compound bodies)
    glm::vec3 point{0.0f};             // deepest contact point, world space
    glm::vec3 normal{0.0f};            // points from the other collider towards this one
    glm::vec3 relativeVelocity{0.0f};  // velocity of the other body minus this one's, before the step
};

} // namespace engine
