/*
 * Looks up a declared sound name in the current engine's content library.
 */
#include "engine/content/Sounds.h"

#include "engine/core/Engine.h"
#include "engine/content/ContentLibrary.h"

namespace engine {

const AudioClip* Sounds::Find(const Name& name) { return Engine::Current().Service<ContentLibrary>().FindClip(name.name()); }

} // namespace engine
