#include "engine/content/Sounds.h"

#include "engine/core/Engine.h"
#include "engine/core/Services.h"

namespace engine {

const AudioClip* Sounds::Find(const Name& name) { return Engine::Current().services().content.FindClip(name.name()); }

} // namespace engine
