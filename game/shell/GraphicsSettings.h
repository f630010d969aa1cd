#pragma once
// The graphics level (0 low, 1 medium, 2 high) chosen on the settings panel. Each
// component re-applies the stored level when it is created, so every scene that
// carries one starts with the player's choice.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class GraphicsSettings : public engine::Component {
public:
    engine::Handle<engine::GameObject> SettingPanel;      // optional
    std::vector<engine::Handle<engine::GameObject>> checkBox;  // ticks for low, medium, high

    // What a level means to the engine: which quality preset and texture limit it
    // uses and the level stored for it. Any level other than 0 or 1 is high.
    struct Level {
        int tick;
        int qualityPreset;
        int textureLimit;  // 0 full-size textures, 1 half resolution
        int stored;
    };
    static Level LevelFor(int qualityLevel);

    void Awake() override;

    // Hides every tick, applies the level, shows its tick and stores it.
    void UpdateGameGraphicsSetting(int qualityLevel);
    // Opens (true) or closes (false) the panel, with the click sound.
    void SettingsPanelClicked(bool isOn);
    void DisableAllCheckBox();

    static void Reflect(engine::TypeBuilder<GraphicsSettings>& t);
};

} // namespace game
