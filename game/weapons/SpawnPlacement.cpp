/*
 * Counts living enemies by tag and places new objects at random around a point.
 */
#include "game/weapons/SpawnPlacement.h"

#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/random/Random.h"

namespace game {

namespace {
// The tag both spawners count their live spawns by.
constexpr const char* kEnemyTag = "Enemy";
} // namespace

int SpawnPlacement::LiveEnemies(std::vector<engine::GameObject*>& scratch) {
    scratch.clear();
    engine::Engine::Current().FindAllWithTag(kEnemyTag, scratch);
    const int count = static_cast<int>(scratch.size());
    // Cleared again so the caller's buffer holds no pointers to objects that may later be
    // destroyed.
    scratch.clear();
    return count;
}

engine::GameObject* SpawnPlacement::Spawn(const engine::TemplateRef& tmpl, const glm::vec3& origin, int radius,
                                          bool randomScale, float scaleMult) {
    if (!tmpl.tmpl) return nullptr;
    // The x and z offsets are drawn separately, so spawns fill a square rather than a circle, at
    // the origin's height.
    const float a = static_cast<float>(engine::Random::Range(-radius, radius));
    const float b = static_cast<float>(engine::Random::Range(-radius, radius));
    engine::GameObject* spawned =
        engine::Instantiate(tmpl, origin + glm::vec3(a, 0.0f, b), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (!spawned) return nullptr;
    engine::Transform& t = spawned->transform();
    // A draw of 37 gives 0.37, and with scaleMult 2 every axis becomes 0.74. Without random scale,
    // the template's x scale is used for all three axes.
    const float s = randomScale ? static_cast<float>(engine::Random::Range(0, 100)) * 0.01f : t.localScale().x;
    t.SetLocalScale(glm::vec3(s) * scaleMult);
    return spawned;
}

} // namespace game
