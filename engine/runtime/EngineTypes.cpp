/*
 * Enters the engine's component classes in the shared TypeRegistry, each under a string equal to
 * its class name, then hands over to the UI module for its own types. EngineRuntime::Assemble
 * calls this before it constructs Services, so the names are in place before the content library
 * and scene manager exist.
 */
#include "engine/runtime/EngineTypes.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentReflect.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/navigation/components/NavMeshAgent.h"
#include "engine/navigation/components/NavMeshSurface.h"
#include "engine/navigation/components/PatrolRoute.h"
#include "engine/physics/components/BoxCollider.h"
#include "engine/physics/components/CapsuleCollider.h"
#include "engine/physics/components/CharacterController.h"
#include "engine/physics/components/Rigidbody.h"
#include "engine/physics/components/SphereCollider.h"
#include "engine/registry/TypeRegistry.h"
#include "engine/ui/UiTypes.h"

namespace engine {

// Runs again for each assembled runtime, so repeating a registration has to stay harmless. The
// string is the key, so changing one breaks lookups by the old name.
void RegisterEngineTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    r.Register<AudioSource>("AudioSource");
    r.Register<Camera>("Camera");
    r.Register<MeshRenderer>("MeshRenderer");
    r.Register<Light>("Light");
    r.Register<LineRenderer>("LineRenderer");
    r.Register<ParticleSystem>("ParticleSystem");
    r.Register<Animator>("Animator");
    r.Register<Rigidbody>("Rigidbody");
    r.Register<BoxCollider>("BoxCollider");
    r.Register<SphereCollider>("SphereCollider");
    r.Register<CapsuleCollider>("CapsuleCollider");
    r.Register<CharacterController>("CharacterController");
    r.Register<NavMeshSurface>("NavMeshSurface");
    r.Register<NavMeshAgent>("NavMeshAgent");
    r.Register<PatrolRoute>("PatrolRoute");
    // The UI components are listed by their own module, not here.
    RegisterUiTypes();
}

} // namespace engine
