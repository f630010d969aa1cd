/*
 * Adds the menu's component classes to the one shared type registry, each under a string spelled
 * like the class; the string is a separate literal that renaming the class does not change.
 */
#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "game/menu/GenericPopUp.h"
#include "game/menu/MainMenuTutorial.h"
#include "game/menu/MainUIController.h"
#include "game/menu/MissionSelectionUI.h"

namespace game {

void RegisterMenuTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<GenericPopUp>("GenericPopUp");
    r.Register<MainMenuTutorial>("MainMenuTutorial");
    r.Register<MainUIController>("MainUIController");
    r.Register<MissionSelectionUI>("MissionSelectionUI");
}

} // namespace game
