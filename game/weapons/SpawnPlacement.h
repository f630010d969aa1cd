#pragma once
// What the two timed spawners share: counting the live "Enemy" objects, drawing the
// spawn point around the spawner and creating the template there with its scale.
#include <vector>

#include <glm/glm.hpp>

#include "engine/content/TemplateRef.h"

namespace engine {
class GameObject;
}

namespace game {

class SpawnPlacement {
public:
    // The number of active objects tagged "Enemy"; `scratch` is kept by the caller so
    // the count does not allocate every frame.
    static int LiveEnemies(std::vector<engine::GameObject*>& scratch);

    // Creates `tmpl` at `origin` + (a, 0, b), a and b whole numbers from -radius to
    // radius - 1, with no rotation; then scales it uniformly to s × scaleMult, s being
    // its own x scale or, with `randomScale`, a whole number from 0 to 99 times 0.01.
    // Returns the new object (none when the template is empty).
    static engine::GameObject* Spawn(const engine::TemplateRef& tmpl, const glm::vec3& origin, int radius,
                                     bool randomScale, float scaleMult);
};

} // namespace game
