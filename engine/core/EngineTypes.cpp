#include "engine/core/EngineTypes.h"

#include "engine/audio/AudioSource.h"
#include "engine/registry/TypeRegistry.h"

namespace engine {

void RegisterEngineTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    r.Register<AudioSource>("AudioSource");
}

} // namespace engine
