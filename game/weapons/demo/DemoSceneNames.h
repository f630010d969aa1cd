#pragma once
// The weapon test scenes' menu, which Escape in every test scene goes back to.
#include "engine/content/SceneManager.h"

namespace game {

inline const engine::SceneManager::Name kWeaponMenuScene{"Menu"};

} // namespace game
