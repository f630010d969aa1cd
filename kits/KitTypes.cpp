#include "kits/KitTypes.h"

namespace kits {

void RegisterKitTypes() {
    RegisterFpsKitTypes();
    RegisterSoldierKitTypes();
    RegisterTouchKitTypes();
    RegisterTweenKitTypes();
    RegisterPathKitTypes();
    RegisterPoolKitTypes();
    RegisterScrollerKitTypes();
}

} // namespace kits
