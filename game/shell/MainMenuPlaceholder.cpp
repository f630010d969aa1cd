/*
 * Fills the two menu texts from the preference store once at start, then asks the sound
 * controller, if there is one, for the menu music. Later changes to the totals appear when Refresh
 * is called again.
 */
#include "game/shell/MainMenuPlaceholder.h"

#include <string>

#include "engine/core/ComponentReflect.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/shell/PrefKeys.h"
#include "game/shell/SoundController.h"

namespace game {

void MainMenuPlaceholder::Reflect(engine::TypeBuilder<MainMenuPlaceholder>& t) {
    t.Field("cashText", &MainMenuPlaceholder::cashText)
        .Field("xpText", &MainMenuPlaceholder::xpText)
        .Method("Refresh", &MainMenuPlaceholder::Refresh);
}

void MainMenuPlaceholder::Start() {
    Refresh();
    if (SoundController* sc = SoundController::Instance()) sc->PlayMainMenuMusic();
}

void MainMenuPlaceholder::Refresh() {
    if (cashText) cashText->SetText(std::to_string(engine::PlayerPrefs::GetInt(PrefKeys::TotalCoins)));
    if (xpText) xpText->SetText(std::to_string(engine::PlayerPrefs::GetInt(PrefKeys::TotalXP)));
}

} // namespace game
