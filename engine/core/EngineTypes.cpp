/*
 * Adds the built-in audio, rendering and animation components to the one shared type registry,
 * each under its class name as a string, then leaves the UI types to RegisterUiTypes; a component
 * left off the list is not registered by this function.
 */
#include "engine/core/EngineTypes.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/registry/TypeRegistry.h"
#include "engine/ui/UiTypes.h"

namespace engine {

void RegisterEngineTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    r.Register<AudioSource>("AudioSource");
    r.Register<Camera>("Camera");
    r.Register<MeshRenderer>("MeshRenderer");
    r.Register<Light>("Light");
    r.Register<LineRenderer>("LineRenderer");
    r.Register<ParticleSystem>("ParticleSystem");
    r.Register<Animator>("Animator");
    RegisterUiTypes();
}

} // namespace engine
