/*
 * Applies the chosen graphics level to the engine and keeps the panel's ticks and the stored
 * preference in step with it. Awake and the panel both go through UpdateGameGraphicsSetting, which
 * gets its values from the table in LevelFor. The stored preference links one scene's component to
 * the next.
 */
#include "game/shell/GraphicsSettings.h"

#include "engine/app/Application.h"
#include "engine/core/ComponentReflect.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/shell/PrefKeys.h"
#include "game/shell/SoundController.h"

namespace game {

using engine::PlayerPrefs;
using engine::QualitySettings;

void GraphicsSettings::Reflect(engine::TypeBuilder<GraphicsSettings>& t) {
    t.Field("SettingPanel", &GraphicsSettings::SettingPanel)
        .Field("checkBox", &GraphicsSettings::checkBox)
        .Method("UpdateGameGraphicsSetting", &GraphicsSettings::UpdateGameGraphicsSetting)
        .Method("SettingsPanelClicked", &GraphicsSettings::SettingsPanelClicked)
        .Method("DisableAllCheckBox", &GraphicsSettings::DisableAllCheckBox);
}

// Low and medium share preset 1 and differ in texture limit alone. An unexpected level such as 7
// gives {2, 2, 0, 2}, so 2 is what gets stored.
GraphicsSettings::Level GraphicsSettings::LevelFor(int qualityLevel) {
    switch (qualityLevel) {
    case 0: return {0, 1, 1, 0};
    case 1: return {1, 1, 0, 1};
    default: return {2, 2, 0, 2};
    }
}

void GraphicsSettings::Awake() {
    // Seeds low on the first run, so the read below finds a stored value.
    if (!PlayerPrefs::HasKey(PrefKeys::GraphicQualityLevel)) PlayerPrefs::SetInt(PrefKeys::GraphicQualityLevel, 0);
    if (SettingPanel) SettingPanel->SetActive(false);
    UpdateGameGraphicsSetting(PlayerPrefs::GetInt(PrefKeys::GraphicQualityLevel));
}

void GraphicsSettings::UpdateGameGraphicsSetting(int qualityLevel) {
    DisableAllCheckBox();
    const Level level = LevelFor(qualityLevel);
    // Switching presets can be expensive; touch the engine only when something changes.
    if (QualitySettings::GetQualityLevel() != level.qualityPreset) QualitySettings::SetQualityLevel(level.qualityPreset);
    // Read after the preset change, so the comparison sees whatever limit that change left behind.
    if (QualitySettings::masterTextureLimit() != level.textureLimit)
        QualitySettings::SetMasterTextureLimit(level.textureLimit);
    // A list with fewer than three ticks, or an empty slot, merely shows no tick; the level is
    // still applied and stored.
    if (static_cast<size_t>(level.tick) < checkBox.size() && checkBox[static_cast<size_t>(level.tick)])
        checkBox[static_cast<size_t>(level.tick)]->SetActive(true);
    PlayerPrefs::SetInt(PrefKeys::GraphicQualityLevel, level.stored);
}

void GraphicsSettings::SettingsPanelClicked(bool isOn) {
    SoundController::PlayClickSound();
    if (SettingPanel) SettingPanel->SetActive(isOn);
}

void GraphicsSettings::DisableAllCheckBox() {
    for (const auto& tick : checkBox)
        if (tick) tick->SetActive(false);
}

} // namespace game
