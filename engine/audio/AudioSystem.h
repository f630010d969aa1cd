#pragma once
// Keeps the live sound sources, advances them each frame and, when a mixer is
// attached (desktop), feeds it. Headless there is no mixer and nothing is heard.
#include <vector>

#include "engine/core/EngineSystem.h"

namespace engine {

class AudioMixer;
class AudioSource;

class AudioSystem : public EngineSystem {
public:
    void SetMixer(AudioMixer* mixer) { mixer_ = mixer; }
    AudioMixer* mixer() const { return mixer_; }
    void Add(AudioSource* source);
    void Remove(AudioSource* source);
    void AfterUpdate() override;

private:
    AudioMixer* mixer_ = nullptr;
    std::vector<AudioSource*> sources_;
};

} // namespace engine
