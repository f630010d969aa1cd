/*
 * Gives an effect one reusable speaker: Attach stores a handle to it, and PlayAny does nothing
 * until that has happened.
 */
#include "game/weapons/EffectSpeaker.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/random/Random.h"

namespace game {

void EffectSpeaker::Attach(engine::GameObject& owner) {
    engine::AudioSource* source = owner.GetComponent<engine::AudioSource>();
    // A source already on the object keeps its own settings; only an added one is configured here.
    if (!source) {
        source = owner.AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        source->spatialBlend = 1.0f;
    }
    source_ = source;
}

engine::AudioSource* EffectSpeaker::source() const { return source_.get(); }

void EffectSpeaker::PlayAny(const std::vector<const engine::AudioClip*>& sounds) {
    engine::AudioSource* speaker = source_.get();
    if (!speaker) return;
    if (!speaker->enabled()) speaker->SetEnabled(true);
    // With three sounds the index is 0, 1 or 2.
    if (!sounds.empty())
        speaker->PlayOneShot(sounds[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(sounds.size())))]);
}

} // namespace game
