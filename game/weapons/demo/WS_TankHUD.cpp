/*
 * Steps the weapon controller's current index with the mouse wheel and draws the selection as
 * text. Update copies the index into currentWeapon, and OnGUI draws from that copy after checking
 * it against the list. The controller is looked up in Start unless already set; without one, both
 * do nothing.
 */
#include "game/weapons/demo/WS_TankHUD.h"

#include <string>

#include "engine/app/Application.h"
#include "engine/content/SceneManager.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "game/weapons/demo/DemoSceneNames.h"
#include "game/weapons/WS_WeaponController.h"
#include "game/weapons/WS_WeaponLauncher.h"

namespace game {

namespace {
const engine::InputName kHudEscape{"escape"};
const engine::InputName kScrollWheel{"Mouse ScrollWheel"};
} // namespace

void WS_TankHUD::Reflect(engine::TypeBuilder<WS_TankHUD>& t) {
    t.Field("weaponManager", &WS_TankHUD::weaponManager).Field("currentWeapon", &WS_TankHUD::currentWeapon);
}

void WS_TankHUD::Start() {
    if (!weaponManager) weaponManager = gameObject().GetComponent<WS_WeaponController>();
}

void WS_TankHUD::Update() {
    WS_WeaponController* controller = weaponManager.get();
    if (!controller) return;
    if (engine::Input::GetKey(kHudEscape)) engine::SceneManager::LoadScene(kWeaponMenuScene);
    const int count = static_cast<int>(controller->WeaponLists.size());
    const float wheel = engine::Input::GetAxis(kScrollWheel);
    // Wraps at both ends: with 3 launchers, down from 0 goes to 2 and up from 2 goes to 0. An
    // empty list leaves the index alone.
    if (count > 0 && wheel < 0.0f) {
        controller->CurrentWeapon = controller->CurrentWeapon - 1 < 0 ? count - 1 : controller->CurrentWeapon - 1;
    } else if (count > 0 && wheel > 0.0f) {
        controller->CurrentWeapon = controller->CurrentWeapon + 1 >= count ? 0 : controller->CurrentWeapon + 1;
    }
    // Copied even when the wheel is still, so a change made to the index elsewhere shows up too.
    currentWeapon = controller->CurrentWeapon;
}

void WS_TankHUD::OnGUI() {
    WS_WeaponController* controller = weaponManager.get();
    // An empty list fails this test as well, since index 0 is not below size 0; then not even the
    // help lines are drawn.
    if (!controller || currentWeapon < 0 || currentWeapon >= static_cast<int>(controller->WeaponLists.size())) return;
    WS_WeaponLauncher* launcher = controller->WeaponLists[static_cast<size_t>(currentWeapon)].get();
    const float h = static_cast<float>(engine::Screen::height());
    engine::GuiStyle& style = engine::GUI::skin();
    // The skin is shared with other GUI code, so the whole style is saved here and put back at the
    // end; otherwise the font sizes set below would carry over.
    const engine::GuiStyle kept = style;
    style.fontSize = 15;
    std::string& line = line_;
    line.assign("Weapon Index ").append(std::to_string(currentWeapon));
    engine::GUI::Label({20, 20, 300, 30}, line);
    engine::GUI::Label({20, h - 95, 300, 30}, "Esc back to mainmenu");
    engine::GUI::Label({20, h - 50, 300, 30}, "Scroll Mouse to Change weapons");
    engine::GUI::Label({20, h - 70, 300, 30}, "W A S D to Move");
    // An empty handle in the list drops only the ammunition and the name.
    if (launcher) {
        if (launcher->InfinityAmmo) {
            engine::GUI::Label({20, 70, 300, 50}, "Infinity ammo");
        } else {
            line.assign("Ammo ").append(std::to_string(launcher->Ammo)).append(" / ").append(std::to_string(launcher->AmmoMax));
            engine::GUI::Label({20, 70, 300, 50}, line);
        }
        style.fontSize = 25;
        engine::GUI::Label({20, 40, 300, 50}, launcher->gameObject().name());
    }
    style = kept;
}

} // namespace game
