// Registration with the graphics registry and content descriptions of the simple
// graphics components.
#include "engine/core/Engine.h"
#include "engine/core/ComponentReflect.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GraphicsRegistry.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
// Looks the registry up on every call, so no pointer to it is kept between engines.
GraphicsRegistry& Graphics() { return Engine::Current().Service<GraphicsRegistry>(); }
} // namespace

void MeshRenderer::OnEnable() { Graphics().renderers.Add(this); }
void MeshRenderer::OnDisable() { Graphics().renderers.Remove(this); }
void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    // The strings are the names the fields are known by, separate from the C++ identifiers, so
    // renaming a member does not change its registered name.
    t.Field("primitive", &MeshRenderer::primitive).Field("color", &MeshRenderer::color).Field("castShadows", &MeshRenderer::castShadows);
}

void Light::OnEnable() { Graphics().lights.Add(this); }
void Light::OnDisable() { Graphics().lights.Remove(this); }
void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field("lightType", &Light::lightType).Field("intensity", &Light::intensity).Field("color", &Light::color).Field("range", &Light::range);
}

void LineRenderer::OnEnable() { Graphics().lines.Add(this); }
void LineRenderer::OnDisable() { Graphics().lines.Remove(this); }
void LineRenderer::Reflect(TypeBuilder<LineRenderer>& t) {
    t.Field("positions", &LineRenderer::positions)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("color", &LineRenderer::color);
}

// Reads the time step once, so all live systems advance by the same amount. A step of zero leaves
// every particle where it is, because Simulate returns at once, and a disabled system is off the
// list, so its particles freeze too.
void GraphicsRegistry::AfterUpdate() {
    float dt = Time::deltaTime();
    const auto& list = particles.items();
    // Indexing with a fresh size check holds no iterator into the list across the Simulate call.
    for (size_t i = 0; i < list.size(); ++i) list[i]->Simulate(dt);
}

} // namespace engine
