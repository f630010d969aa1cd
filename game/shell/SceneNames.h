#pragma once
// Scenes the game's code loads by name (validate checks that they exist).
#include "engine/content/SceneManager.h"
#include "game/shell/StarterScriptConsent.h"

namespace game {

inline const engine::SceneManager::Name kMainMenuScene{StarterScriptConsent::kMenuScene};

} // namespace game
