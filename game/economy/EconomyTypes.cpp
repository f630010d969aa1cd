/*
 * Registers the wallet, store, weapon selection and preview components with the engine's type
 * registry under their class names. Content refers to components by such type strings, so a name
 * changed here must change in the content that uses it too.
 */
#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "game/economy/PreviewTurntable.h"
#include "game/economy/StoreController.h"
#include "game/economy/StoreManager.h"
#include "game/economy/WeaponSelectionUI.h"
#include "game/economy/WeaponUIController.h"
#include "game/economy/WeaponsStoreController.h"

namespace game {

void RegisterEconomyTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<StoreManager>("StoreManager");
    r.Register<StoreController>("StoreController");
    r.Register<WeaponsStoreController>("WeaponsStoreController");
    r.Register<WeaponUIController>("WeaponUIController");
    r.Register<WeaponSelectionUI>("WeaponSelectionUI");
    r.Register<PreviewTurntable>("PreviewTurntable");
}

} // namespace game
