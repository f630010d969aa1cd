/*
 * Enters the shell's consent, sound and graphics components in the shared type registry, each
 * under a string spelled like its class.
 */
#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "game/shell/GraphicsSettings.h"
#include "game/shell/SoundController.h"
#include "game/shell/StarterScriptConsent.h"

namespace game {

void RegisterShellTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<StarterScriptConsent>("StarterScriptConsent");
    r.Register<SoundController>("SoundController");
    r.Register<GraphicsSettings>("GraphicsSettings");
}

} // namespace game
