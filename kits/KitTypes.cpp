/*
 * Gathers the registration functions of the separate kits behind one call, which runs them in a
 * fixed order.
 */
#include "kits/KitTypes.h"

namespace kits {

void RegisterKitTypes() {
    RegisterCombatKitTypes();
    RegisterFpsKitTypes();
    RegisterSoldierKitTypes();
    RegisterTouchKitTypes();
    RegisterTweenKitTypes();
    RegisterPathKitTypes();
    RegisterPoolKitTypes();
    RegisterScrollerKitTypes();
    RegisterAdsKitTypes();
}

} // namespace kits
