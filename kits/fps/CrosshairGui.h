#pragma once
// A plain crosshair for kit-only scenes: a "+" at the centre of the screen in the
// player's crosshair colour (white, red while aiming at a target). The game's HUD
// draws its own.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace kits {

class FPSPlayer;

class CrosshairGui : public engine::Component {
public:
    engine::Handle<FPSPlayer> player;  // found on this object or in the scene when empty
    int size = 32;

    void OnGUI() override;
    static void Reflect(engine::TypeBuilder<CrosshairGui>& t);
};

} // namespace kits
