/*
 * Directs a list of launchers through one index. Awake collects them, Start hands them the shared
 * settings, and Update renews their OnActive flags each frame, so a new CurrentWeapon takes effect
 * at the next Update. Firing goes through GetCurrentWeapon, which filters out a bad index.
 */
#include "game/weapons/WS_WeaponController.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "game/weapons/WS_WeaponLauncher.h"

namespace game {

void WS_WeaponController::Reflect(engine::TypeBuilder<WS_WeaponController>& t) {
    // The casts choose between the two LaunchWeapon overloads, which are registered under separate
    // names so that a call by name is unambiguous.
    t.Field("TargetTag", &WS_WeaponController::TargetTag)
        .Field("WeaponLists", &WS_WeaponController::WeaponLists)
        .Field("CurrentWeapon", &WS_WeaponController::CurrentWeapon)
        .Field("ShowCrosshair", &WS_WeaponController::ShowCrosshair)
        .Method("LaunchWeapon", static_cast<void (WS_WeaponController::*)(int)>(&WS_WeaponController::LaunchWeapon))
        .Method("LaunchCurrentWeapon", static_cast<void (WS_WeaponController::*)()>(&WS_WeaponController::LaunchWeapon))
        .Method("SwitchWeapon", &WS_WeaponController::SwitchWeapon);
}

void WS_WeaponController::Awake() {
    std::vector<WS_WeaponLauncher*> found;
    gameObject().GetComponentsInChildren<WS_WeaponLauncher>(found, true);
    // With no launcher among the children, a WeaponLists filled in by hand is kept.
    if (found.empty()) return;
    WeaponLists.clear();
    for (WS_WeaponLauncher* launcher : found) {
        launcher->TargetTag = TargetTag;
        WeaponLists.emplace_back(launcher);
    }
}

void WS_WeaponController::Start() {
    for (const engine::Handle<WS_WeaponLauncher>& entry : WeaponLists) {
        if (WS_WeaponLauncher* launcher = entry.get()) {
            launcher->TargetTag = TargetTag;
            launcher->ShowCrosshair = ShowCrosshair;
        }
    }
}

void WS_WeaponController::Update() {
    // All flags are cleared first, so an index outside the list leaves no launcher active.
    for (const engine::Handle<WS_WeaponLauncher>& entry : WeaponLists)
        if (WS_WeaponLauncher* launcher = entry.get()) launcher->OnActive = false;
    if (WS_WeaponLauncher* current = GetCurrentWeapon()) current->OnActive = true;
}

void WS_WeaponController::LaunchWeapon(int index) {
    CurrentWeapon = index;
    if (WS_WeaponLauncher* launcher = GetCurrentWeapon()) launcher->Shoot();
}

void WS_WeaponController::LaunchWeapon() { LaunchWeapon(CurrentWeapon); }

void WS_WeaponController::SwitchWeapon() {
    // With three launchers the index goes 0, 1, 2, 0; with an empty list it returns to 0.
    CurrentWeapon += 1;
    if (CurrentWeapon >= static_cast<int>(WeaponLists.size())) CurrentWeapon = 0;
}

WS_WeaponLauncher* WS_WeaponController::GetCurrentWeapon() const {
    if (CurrentWeapon < 0 || CurrentWeapon >= static_cast<int>(WeaponLists.size())) return nullptr;
    return WeaponLists[static_cast<size_t>(CurrentWeapon)].get();
}

} // namespace game
