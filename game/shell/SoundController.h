#pragma once
// The process-wide audio controller: background music of the menus and of missions
// on the object's own sound source, and the interface sounds (click, hit, typing,
// player death). The first controller created claims the role and survives scene
// loads; any later copy destroys its own object.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/ProcessState.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class SoundController : public engine::Component {
public:
    const engine::AudioClip* buttonClickClip = nullptr;
    const engine::AudioClip* mainMenuBg = nullptr;
    const engine::AudioClip* inGameBg = nullptr;
    const engine::AudioClip* playerHitByEnemy = nullptr;
    const engine::AudioClip* HitSound = nullptr;
    const engine::AudioClip* typeSound = nullptr;

    void Awake() override;
    void Start() override;

    // The registered controller, else the first one found in the loaded scenes
    // (which is then remembered); null when there is none.
    static SoundController* Instance();
    // What every button handler does first: the click, when the sound switch is on
    // and a controller exists.
    static void PlayClickSound();

    void PlayMainMenuMusic();
    void PlayInGameMusic();
    void StopMusic();
    void PauseMusicForCutScene(bool isPause);
    void PlayButtonClick();
    void PlayerDeathSound();
    void PlayHitSound();
    void PlaytypeSound();

    // The three sources, for inspection (the music source is the object's own).
    engine::AudioSource* musicSource() const { return audioSource.get(); }
    engine::AudioSource* hitSource() const { return hitSoundSource.get(); }
    engine::AudioSource* typeSource() const { return typeSoundSource.get(); }

    static void Reflect(engine::TypeBuilder<SoundController>& t);

private:
    engine::Handle<engine::AudioSource> audioSource;
    engine::Handle<engine::AudioSource> hitSoundSource;
    engine::Handle<engine::AudioSource> typeSoundSource;

    static inline engine::Static<bool> isCreated{false};
    static inline engine::Static<engine::Handle<SoundController>> _Instance{{}};
};

} // namespace game
