#pragma once
// Groups the launchers of one unit and keeps exactly one of them (CurrentWeapon)
// active: only that one aims, locks on, spins, reloads and draws. Fires the current
// or a chosen launcher and switches with wrap-around.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class WS_WeaponLauncher;

class WS_WeaponController : public engine::Component {
public:
    std::vector<std::string> TargetTag{"Enemy"};
    std::vector<engine::Handle<WS_WeaponLauncher>> WeaponLists;
    int CurrentWeapon = 0;
    bool ShowCrosshair = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    void LaunchWeapon(int index);
    void LaunchWeapon();
    void SwitchWeapon();
    WS_WeaponLauncher* GetCurrentWeapon() const;

    static void Reflect(engine::TypeBuilder<WS_WeaponController>& t);
};

} // namespace game
