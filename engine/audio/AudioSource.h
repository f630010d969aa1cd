#pragma once
// A sound source on an object: clip, volume, loop and spatial blend; plays, stops,
// pauses and plays one-shots scaled by its volume. It knows whether it is playing from
// the clip's length, headless too; on desktop the mixer makes it heard.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {

class AudioClip;

class AudioSource : public Component {
public:
    const AudioClip* clip = nullptr;
    float volume = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    float spatialBlend = 0.0f;  // 0: 2D, 1: fully positional

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(const AudioClip* oneShot, float volumeScale = 1.0f);
    // Creates a temporary object at the position that plays the clip once.
    static void PlayClipAtPoint(const AudioClip* clip, const glm::vec3& position, float volume = 1.0f);

    bool isPlaying() const;
    float time() const { return static_cast<float>(playhead_); }
    void SetVolume(float v);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Advances the playheads by real time (sound keeps going while the game is paused).
    void Advance(double realSeconds);

    static void Reflect(TypeBuilder<AudioSource>& t);

private:
    void Trace(const AudioClip* c, float vol, bool oneShot) const;
    bool playing_ = false;
    bool paused_ = false;
    double playhead_ = 0.0;
    double oneShotRemaining_ = 0.0;
    VoiceId voice_{};
};

} // namespace engine
