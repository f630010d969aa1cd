#pragma once
// Pooled objects of the weapon system: projectiles, muzzle flashes, explosions and
// debris come from one kits::PoolManager per scene (made on first use, one entry per
// template) and go back to it instead of being destroyed, so firing, flying and
// exploding allocate nothing once the pool is warm (a parked object keeps its physics
// body). Objects that did not come from
// the pool are destroyed as usual.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {
class GameObject;
class Transform;
struct TemplateRef;
} // namespace engine

namespace game {

class WeaponPool {
public:
    // A pooled copy of the template at that pose, left asleep so the caller can fill it
    // in before Wake starts it. Null when the template is empty. Weapon objects stay
    // live in the pool (parked, see kits::PoolManager), so their bodies are built once.
    static engine::GameObject* Take(const engine::TemplateRef& prefab, const glm::vec3& position,
                                    const glm::quat& rotation, engine::Transform* parent = nullptr);
    // Starts an object from Take (its components' OnEnable runs now).
    static void Wake(engine::GameObject& object);
    // Take, then Wake at once.
    static engine::GameObject* Spawn(const engine::TemplateRef& prefab, const glm::vec3& position,
                                     const glm::quat& rotation, engine::Transform* parent = nullptr);
    // Back to the pool after `delay` seconds of game time (0: at the end of the frame);
    // objects not from the pool are destroyed after the delay.
    static void Release(engine::GameObject& object, float delay = 0.0f);
    // How long effects without a lifetime of their own (explosions, chain links) stay out.
    static constexpr float kEffectLifetime = 3.0f;
    // Whether the object is out and awake (false once it went back to the pool).
    static bool IsOut(const engine::GameObject& object);
    // Makes `count` ready copies of the template ahead of play.
    static void Warm(const engine::TemplateRef& prefab, int count);
};

} // namespace game
