#pragma once
// Keeps the live sound sources, advances them each frame and, when a mixer is
// attached (desktop), feeds it. Headless there is no mixer and nothing is heard.
// It also keeps the sources of one-shot sounds played at a point: once a sound is
// done its object is parked (inactive) and the next one-shot plays on it, so hit
// and explosion sounds create no objects after the first few.
#include <cstddef>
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

    // A parked one-shot source, taken out of the kept set's free part; null when none is.
    AudioSource* TakeParkedOneShot();
    // Keeps a one-shot source playing until game time `due`, then parks its object.
    void KeepOneShot(AudioSource* source, double due);
    // Drops a source from the kept set (its object is being destroyed).
    void ForgetOneShot(AudioSource* source);
    size_t KeptOneShots() const { return oneShots_.size(); }

private:
    struct OneShot {
        AudioSource* source = nullptr;
        double due = 0.0;
        bool busy = false;
    };
    AudioMixer* mixer_ = nullptr;
    std::vector<AudioSource*> sources_;
    std::vector<OneShot> oneShots_;
};

} // namespace engine
