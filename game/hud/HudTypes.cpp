/*
 * Registers the HUD's component classes with the engine's type registry, each under a string equal
 * to its class name, so a renamed class needs a decision about its string too.
 */
#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "game/hud/AnimationHandler.h"
#include "game/hud/BaseUI.h"
#include "game/hud/FPSDisplay.h"
#include "game/hud/InGameUIController.h"
#include "game/hud/Tips.h"

namespace game {

void RegisterHudTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<InGameUIController>("InGameUIController");
    r.Register<BaseUI>("BaseUI");
    r.Register<Tips>("Tips");
    r.Register<FPSDisplay>("FPSDisplay");
    r.Register<AnimationHandler>("AnimationHandler");
}

} // namespace game
