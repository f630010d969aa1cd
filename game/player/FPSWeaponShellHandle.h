#pragma once
// The ammunition modelled on a weapon: the cartridges of a belt that disappear one by
// one as the magazine runs low (8 or fewer left) and come back 1.5 s after a reload
// starts; a single shell hidden for 1.5 s while the weapon reloads; the rocket of the
// launcher hidden for 1 s after each shot, and for good once no rocket is left in
// reserve. The weapon (or any object below it) carries this component; the weapon
// tells it about every shot and reload as the kit's ShellEjector.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "kits/fps/ShellEjector.h"

namespace engine {
class GameObject;
}

namespace kits {
class WeaponBehavior;
}

namespace game {

class FPSWeaponShellHandle : public engine::Component, public kits::ShellEjector {
public:
    // The belt follows the magazine once this many cartridges or fewer are left.
    static constexpr int kBeltCount = 8;
    static constexpr float kReloadHideTime = 1.5f;
    static constexpr float kRocketHideTime = 1.0f;

    bool isBeltShell = false;
    std::vector<engine::Handle<engine::GameObject>> BeltShells;  // index 0 goes last
    bool isSingleShell = false;
    bool isRocket = false;
    engine::Handle<engine::GameObject> Shell;  // the single shell or the rocket

    // A belt weapon with `Ammo` <= 8 left hides every cartridge at an index >= Ammo.
    void isAmmoLeftEqualToBeltCount(int Ammo);
    // Rocket launcher: with reserve rockets left, hide the rocket and show it after 1 s;
    // with none, stop this component's routines and hide it for good.
    void CallEventRGPLauncher();
    // A reload starts: the single shell hides for 1.5 s; a belt is shown whole after 1.5 s.
    void CallEventShellReload();

    // The weapon this handle belongs to (on its object or above it), if any.
    kits::WeaponBehavior* Weapon() const;

    // kits::ShellEjector
    void OnShot(int bulletsLeft, int reserveAmmo) override;
    void OnReloadStart() override;
    void OnReloadEnd() override;

    static void Reflect(engine::TypeBuilder<FPSWeaponShellHandle>& t);

private:
    engine::Routine HideAndShow(float seconds);
    engine::Routine RefillBelt();
    bool HasReserve() const;
};

} // namespace game
