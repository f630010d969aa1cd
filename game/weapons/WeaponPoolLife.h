#pragma once
// Put on every object the weapon pool hands out: at the release time it gives the
// object back to the pool (objects are never destroyed while the pool lives).
#include <limits>

#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class WeaponPoolLife : public engine::Component {
public:
    double releaseAt = std::numeric_limits<double>::infinity();  // game time

    void LateUpdate() override;

    static void Reflect(engine::TypeBuilder<WeaponPoolLife>& t);
};

} // namespace game
