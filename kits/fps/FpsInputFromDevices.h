#pragma once
// Fills the FpsInput on the same object from the engine's named input each frame,
// for scenes where no game input bridge drives the player (kit-only scenes, the
// desktop sandbox). Axes: "Horizontal", "Vertical", "Mouse X", "Mouse Y". Buttons:
// "Fire1" (fire), "Fire2" (zoom), "Jump", "Crouch", "Sprint", "Reload", "Grenade",
// "NextWeapon". Auto-fire (fireHold) is the game's and is left alone.
#include "engine/core/Component.h"
#include "engine/input/Input.h"
#include "engine/registry/TypeBuilder.h"

namespace kits {

class FpsInputFromDevices : public engine::Component {
public:
    float lookScale = 1.0f;  // multiplies the mouse axes

    void Update() override;

    static void Reflect(engine::TypeBuilder<FpsInputFromDevices>& t) {
        t.Field("lookScale", &FpsInputFromDevices::lookScale);
    }

private:
    engine::InputName horizontal_{"Horizontal"}, vertical_{"Vertical"};
    engine::InputName mouseX_{"Mouse X"}, mouseY_{"Mouse Y"};
    engine::InputName fire_{"Fire1"}, zoom_{"Fire2"}, jump_{"Jump"}, crouch_{"Crouch"}, sprint_{"Sprint"};
    engine::InputName reload_{"Reload"}, grenade_{"Grenade"}, next_{"NextWeapon"};
};

} // namespace kits
