/*
 * Hides and shows the modelled ammunition in answer to the weapon's shot and reload calls. OnShot
 * updates the belt and the rocket at once, while OnReloadStart launches routines that finish after
 * a wait. The three flags choose which parts respond, and each handler tests them itself, so the
 * weapon can report every event without knowing what is modelled.
 */
#include "game/player/FPSWeaponShellHandle.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "kits/fps/WeaponBehavior.h"

namespace game {

void FPSWeaponShellHandle::Reflect(engine::TypeBuilder<FPSWeaponShellHandle>& t) {
    t.Field("isBeltShell", &FPSWeaponShellHandle::isBeltShell)
        .Field("BeltShells", &FPSWeaponShellHandle::BeltShells)
        .Field("isSingleShell", &FPSWeaponShellHandle::isSingleShell)
        .Field("isRocket", &FPSWeaponShellHandle::isRocket)
        .Field("Shell", &FPSWeaponShellHandle::Shell)
        .Method("isAmmoLeftEqualToBeltCount", &FPSWeaponShellHandle::isAmmoLeftEqualToBeltCount)
        .Method("CallEventRGPLauncher", &FPSWeaponShellHandle::CallEventRGPLauncher)
        .Method("CallEventShellReload", &FPSWeaponShellHandle::CallEventShellReload);
}

// Only hides cartridges; showing them again is left to RefillBelt. With 5 left and 8 cartridges,
// indexes 5, 6 and 7 go; with 0 left, all of them do.
void FPSWeaponShellHandle::isAmmoLeftEqualToBeltCount(int Ammo) {
    if (!isBeltShell || Ammo > kBeltCount) return;
    for (size_t i = 0; i < BeltShells.size(); ++i)
        if (static_cast<int>(i) >= Ammo)
            if (engine::GameObject* cartridge = BeltShells[i].get()) cartridge->SetActive(false);
}

void FPSWeaponShellHandle::CallEventRGPLauncher() {
    if (!isRocket) return;
    if (HasReserve()) {
        StartCoroutine(HideAndShow(kRocketHideTime));
        return;
    }
    // The last rocket is gone: nothing may bring it back.
    StopAllCoroutines();
    if (engine::GameObject* rocket = Shell.get()) rocket->SetActive(false);
}

void FPSWeaponShellHandle::CallEventShellReload() {
    if (isSingleShell || isRocket) StartCoroutine(HideAndShow(kReloadHideTime));
    if (isBeltShell) StartCoroutine(RefillBelt());
}

engine::Routine FPSWeaponShellHandle::HideAndShow(float seconds) {
    if (!(isSingleShell || isRocket) || !Shell) co_return;
    Shell->SetActive(false);
    co_await engine::WaitForSeconds(seconds);
    // The handle is resolved again because the object may have been destroyed during the wait.
    if (engine::GameObject* shell = Shell.get()) shell->SetActive(true);
}

engine::Routine FPSWeaponShellHandle::RefillBelt() {
    if (!isBeltShell) co_return;
    co_await engine::WaitForSeconds(kReloadHideTime);
    for (const auto& cartridge : BeltShells)
        if (engine::GameObject* c = cartridge.get()) c->SetActive(true);
}

// The search starts at this object and climbs through its parents, so the nearest weapon wins.
kits::WeaponBehavior* FPSWeaponShellHandle::Weapon() const {
    for (engine::Transform* t = &transform(); t; t = t->parent())
        if (auto* weapon = t->gameObject().GetComponent<kits::WeaponBehavior>()) return weapon;
    return nullptr;
}

bool FPSWeaponShellHandle::HasReserve() const {
    // Without a weapon to ask, the rocket is treated as replaceable rather than hidden for good.
    const kits::WeaponBehavior* weapon = Weapon();
    return !weapon || weapon->ammo > 0;
}

// With more than kBeltCount rounds left, neither the belt nor the rocket is touched. The reserve
// argument is ignored, since HasReserve asks the weapon itself.
void FPSWeaponShellHandle::OnShot(int bulletsLeft, int) {
    if (bulletsLeft > kBeltCount) return;
    isAmmoLeftEqualToBeltCount(bulletsLeft);
    CallEventRGPLauncher();
}

void FPSWeaponShellHandle::OnReloadStart() { CallEventShellReload(); }

void FPSWeaponShellHandle::OnReloadEnd() {}

} // namespace game
