#pragma once
// A tank driven from the keyboard: "Vertical" moves it along its forward axis,
// "Horizontal" turns it; holding "Fire1" fires the current launcher of the
// WS_WeaponController in its children.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class WS_WeaponController;

class WS_TankMover : public engine::Component {
public:
    float Speed = 20.0f;
    float TurnSpeed = 100.0f;  // degrees per second
    engine::Handle<WS_WeaponController> weapon;

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<WS_TankMover>& t);
};

} // namespace game
