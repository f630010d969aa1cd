/*
 * Plays music and interface sounds through three sources that Awake sets up, so before Awake the
 * play methods do nothing. Music, clicks and the death sound share the object's own source, while
 * hits and typing each have a separate one. The methods that start music or a sound read the
 * SoundManager switches at the moment of the call. Static callers reach the one kept controller
 * through Instance.
 */
#include "game/shell/SoundController.h"

#include "engine/audio/AudioClipCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Scene.h"
#include "engine/core/SingleCopy.h"
#include "game/shell/SoundManager.h"

namespace game {

using engine::AudioSource;

namespace {
constexpr float kMenuMusicVolume = 0.5f;
constexpr float kMissionMusicVolume = 0.2f;
} // namespace

void SoundController::Reflect(engine::TypeBuilder<SoundController>& t) {
    t.Field("buttonClickClip", &SoundController::buttonClickClip)
        .Field("mainMenuBg", &SoundController::mainMenuBg)
        .Field("inGameBg", &SoundController::inGameBg)
        .Field("playerHitByEnemy", &SoundController::playerHitByEnemy)
        .Field("HitSound", &SoundController::HitSound)
        .Field("typeSound", &SoundController::typeSound)
        .Method("PlayMainMenuMusic", &SoundController::PlayMainMenuMusic)
        .Method("PlayInGameMusic", &SoundController::PlayInGameMusic)
        .Method("StopMusic", &SoundController::StopMusic)
        .Method("PauseMusicForCutScene", &SoundController::PauseMusicForCutScene)
        .Method("PlayButtonClick", &SoundController::PlayButtonClick)
        .Method("PlayerDeathSound", &SoundController::PlayerDeathSound)
        .Method("PlayHitSound", &SoundController::PlayHitSound)
        .Method("PlaytypeSound", &SoundController::PlaytypeSound);
}

void SoundController::Awake() {
    // Keep works on the static handle and flag shared by all copies. The method carries on
    // afterwards, so a copy that is being destroyed still gets its sources, which is why Start has
    // to check for that.
    engine::SingleCopy<SoundController>::Keep(*this, _Instance, isCreated);
    audioSource = GetComponent<AudioSource>();
    hitSoundSource = gameObject().AddComponent<AudioSource>();
    typeSoundSource = gameObject().AddComponent<AudioSource>();
}

void SoundController::Start() {
    // A copy on its way out must not restart the music on its own source.
    if (gameObject().IsDestroying()) return;
    PlayMainMenuMusic();
}

SoundController* SoundController::Instance() { return engine::SingleCopy<SoundController>::Find(_Instance); }

void SoundController::PlayClickSound() {
    // Checked before Instance, so no controller is looked up while sound is off. PlayButtonClick
    // checks again because it can also be called directly.
    if (!SoundManager::isSoundOn()) return;
    if (SoundController* sc = Instance()) sc->PlayButtonClick();
}

void SoundController::PlayMainMenuMusic() {
    if (!SoundManager::isMusicOn() || !audioSource) return;
    audioSource->clip = mainMenuBg;
    audioSource->SetVolume(kMenuMusicVolume);
    audioSource->Play();
}

void SoundController::PlayInGameMusic() {
    // With music off this returns before touching the source: the clip and volume stay as they
    // were and nothing is stopped.
    if (!SoundManager::isMusicOn() || !audioSource) return;
    audioSource->clip = inGameBg;
    audioSource->SetVolume(kMissionMusicVolume);
    audioSource->Play();
}

void SoundController::StopMusic() {
    if (audioSource) audioSource->Stop();
}

// On resume, UnPause has to come before the isPlaying test: a source that was merely paused is
// then playing again and keeps its position, and Play is left for one that is still silent.
void SoundController::PauseMusicForCutScene(bool isPause) {
    if (!audioSource) return;
    if (isPause) {
        audioSource->Pause();
        return;
    }
    // Resume where the pause left off; a source that was stopped starts again.
    audioSource->UnPause();
    if (!audioSource->isPlaying()) audioSource->Play();
}

void SoundController::PlayButtonClick() {
    if (SoundManager::isSoundOn() && audioSource) audioSource->PlayOneShot(buttonClickClip);
}

void SoundController::PlayerDeathSound() {
    if (SoundManager::isSoundOn() && audioSource) audioSource->PlayOneShot(playerHitByEnemy);
}

void SoundController::PlayHitSound() {
    if (SoundManager::isSoundOn() && hitSoundSource) hitSoundSource->PlayOneShot(HitSound);
}

void SoundController::PlaytypeSound() {
    if (!SoundManager::isSoundOn() || !typeSoundSource) return;
    // This test works because typing has its own source; on the shared one, running music would
    // count as playing and block the sound.
    if (typeSoundSource->isPlaying()) return;  // one typing sound at a time
    typeSoundSource->PlayOneShot(typeSound);
}

} // namespace game
