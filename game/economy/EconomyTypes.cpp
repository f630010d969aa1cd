#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "game/economy/StoreController.h"
#include "game/economy/StoreManager.h"
#include "game/economy/WeaponsStoreController.h"

namespace game {

void RegisterEconomyTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<StoreManager>("StoreManager");
    r.Register<StoreController>("StoreController");
    r.Register<WeaponsStoreController>("WeaponsStoreController");
}

} // namespace game
