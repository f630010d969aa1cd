#pragma once
// The side-scrolling tank: "Horizontal" moves it along the world's x axis; holding
// "Fire1" fires the current launcher of the WS_WeaponController in its children.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class WS_WeaponController;

class WS_TankMover2D : public engine::Component {
public:
    float Speed = 20.0f;
    float TurnSpeed = 100.0f;  // kept for content; the side-scroller does not turn
    engine::Handle<WS_WeaponController> weapon;

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<WS_TankMover2D>& t);
};

} // namespace game
