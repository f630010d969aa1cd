#pragma once
// The weapon read-out of the tank scenes: the index, name and ammunition of the
// current launcher and the help lines. The wheel selects the previous or next
// launcher (wrapping); Escape goes back to the menu.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class WS_WeaponController;

class WS_TankHUD : public engine::Component {
public:
    engine::Handle<WS_WeaponController> weaponManager;  // on the same object
    int currentWeapon = 0;

    void Start() override;
    void Update() override;
    void OnGUI() override;

    static void Reflect(engine::TypeBuilder<WS_TankHUD>& t);

private:
    std::string line_;  // the read-out's texts are built in one kept buffer
};

} // namespace game
