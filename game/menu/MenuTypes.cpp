#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "game/menu/GenericPopUp.h"

namespace game {

void RegisterMenuTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<GenericPopUp>("GenericPopUp");
}

} // namespace game
