#pragma once
// Implemented by a component on a weapon object (or below it) that shows the
// weapon's ammunition on its model: a belt, a shell, a rocket. The weapon calls it
// on every shot and around every reload; the implementer decides what to show.
namespace kits {

class ShellEjector {
public:
    virtual ~ShellEjector() = default;
    // After a shot: rounds left in the magazine and rounds left in reserve.
    virtual void OnShot(int bulletsLeft, int reserveAmmo) = 0;
    virtual void OnReloadStart() = 0;
    // The magazine has been refilled.
    virtual void OnReloadEnd() = 0;
};

} // namespace kits
