/*
 * Draws a "+" in the middle of the screen for a living player, looking the player up when the
 * handle is empty and keeping it for later GUI passes. The colour is read on each pass, so it
 * follows the aim state that FPSPlayer updates.
 */
#include "kits/fps/CrosshairGui.h"

#include "engine/app/Application.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Scene.h"
#include "engine/gui/GUI.h"
#include "kits/fps/FPSPlayer.h"

namespace kits {

void CrosshairGui::Reflect(engine::TypeBuilder<CrosshairGui>& t) {
    t.Field("player", &CrosshairGui::player).Field("size", &CrosshairGui::size);
}

void CrosshairGui::OnGUI() {
    if (!player) {
        FPSPlayer* found = GetComponent<FPSPlayer>();
        player = found ? found : engine::FindObjectOfType<FPSPlayer>();
        if (!player) return;
    }
    if (player->IsDead()) return;
    engine::GuiStyle& style = engine::GUI::skin();
    // The skin is shared, so this copy is put back at the end; otherwise later labels would take
    // on the crosshair's size and colour.
    const engine::GuiStyle saved = style;
    style.fontSize = size;
    style.alignment = engine::TextAnchor::MiddleCenter;
    style.textColor = player->crosshairColor();
    // Size 32 gives a 48 pixel square; on a 1920 wide screen its left edge is at 936.
    const float s = static_cast<float>(size) * 1.5f;
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    engine::GUI::Label({(w - s) * 0.5f, (h - s) * 0.5f, s, s}, "+");
    style = saved;
}

} // namespace kits
