#pragma once
// Reads the live particle systems' particles as plain points for drawing.
//
// Kept in its own file: the simulation's particle and the renderer's particle
// are both called engine::Particle, so their headers cannot meet in one
// source file.
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class GraphicsRegistry;
}

namespace app {

struct ParticlePoint {
    glm::vec3 position{0.0f};
    float size = 0.1f;       // diameter, world units
    glm::vec4 color{1.0f};   // start colour, alpha fading to 0 over the lifetime
};

class ParticleCollector {
public:
    // Replaces `out` with the particles of every live system, in list order.
    static void Collect(const engine::GraphicsRegistry& graphics, std::vector<ParticlePoint>& out);
};

} // namespace app
