/*
 * Turns the live particle systems into a flat list of points. Existing contents of the output are
 * dropped first, and particles that would be invisible are left out.
 */
#include "app/desktop/ParticleCollector.h"

#include <algorithm>

#include "engine/graphics/GraphicsRegistry.h"
#include "engine/graphics/ParticleSystem.h"

namespace app {

void ParticleCollector::Collect(const engine::GraphicsRegistry& graphics, std::vector<ParticlePoint>& out) {
    out.clear();
    for (const engine::ParticleSystem* system : graphics.particles.items()) {
        const engine::Color c = system->startColor;
        for (const engine::Particle& p : system->particles()) {
            // Share of life left: age 1.5 of lifetime 2 gives 0.25. A lifetime of 0 gives 0
            // instead of a division by zero.
            const float life = p.lifetime > 0.0f ? std::clamp(1.0f - p.age / p.lifetime, 0.0f, 1.0f) : 0.0f;
            if (life <= 0.0f || c.a <= 0.0f) continue;
            out.push_back({p.position, system->startSize, glm::vec4(c.r, c.g, c.b, c.a * life)});
        }
    }
}

} // namespace app
