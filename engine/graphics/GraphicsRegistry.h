#pragma once
// Live cameras, renderers, lights, lines and particle systems; advances particles.
#include "engine/core/EngineSystem.h"
#include "engine/graphics/LiveList.h"

namespace engine {

class Camera;
class MeshRenderer;
class Light;
class LineRenderer;
class ParticleSystem;

class GraphicsRegistry : public EngineSystem {
public:
    LiveList<Camera> cameras;
    LiveList<MeshRenderer> renderers;
    LiveList<Light> lights;
    LiveList<LineRenderer> lines;
    LiveList<ParticleSystem> particles;

    void AfterUpdate() override;  // particles move in game time
};

} // namespace engine
