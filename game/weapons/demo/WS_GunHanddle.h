#pragma once
// A hand-held gun of the test scenes: holding "Fire1" fires the current launcher of
// the WS_WeaponController in its children; every frame "Fire2" is held selects the
// next launcher (wrapping to the first).
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class WS_WeaponController;

class WS_GunHanddle : public engine::Component {
public:
    engine::Handle<WS_WeaponController> weapon;

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<WS_GunHanddle>& t);
};

} // namespace game
