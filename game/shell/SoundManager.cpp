/*
 * Each getter compares the stored integer with 0 on every call and caches nothing, so after
 * setMusic(1) the next isMusicOn returns false.
 */
#include "game/shell/SoundManager.h"

#include "engine/prefs/PlayerPrefs.h"
#include "game/shell/PrefKeys.h"

namespace game {

bool SoundManager::isMusicOn() { return engine::PlayerPrefs::GetInt(PrefKeys::Music) == 0; }

bool SoundManager::isSoundOn() { return engine::PlayerPrefs::GetInt(PrefKeys::Sound) == 0; }

void SoundManager::setMusic(int val) { engine::PlayerPrefs::SetInt(PrefKeys::Music, val); }

void SoundManager::setSound(int val) { engine::PlayerPrefs::SetInt(PrefKeys::Sound, val); }

} // namespace game
