#pragma once
// One soldier slot's statistics in a match: the display name that owns the slot and
// the kills credited to it. The same record is referenced by the soldier's
// TDM_Handler (and by every replacement of that soldier), by the in-game
// controller's allSoldierStats and by the result board, so kills add up in one place.
#include <string>

#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class SoldierStats : public engine::Component {
public:
    std::string Name;
    int kills = 0;

    static void Reflect(engine::TypeBuilder<SoldierStats>& t);
};

} // namespace game
