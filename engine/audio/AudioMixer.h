#pragma once
// Software mixer: a fixed table of voices, each playing a decoded clip with its
// own volume, pan or 3D position, loop and pause state, summed into an
// interleaved stereo float buffer at whatever rate the output device runs.
//
// Threading: Mix() runs on the audio device's thread while the game thread
// calls Play/Stop/Set*. One mutex guards all voice and listener state. Mix holds
// it for one block (computing a few milliseconds of audio takes microseconds);
// every other call holds it for constant work, or a scan of the voice table.
// Mix never allocates or frees heap memory: the voice table is sized up front,
// and clips of voices that end inside Mix are parked and released by the next
// game-thread call instead of on the audio thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/audio/WavFile.h"

namespace engine {

// Names one playing voice: the table slot plus that slot's generation. An id
// outlives its voice harmlessly: once the voice ends, the generation moves on
// and calls with the old id are ignored.
struct VoiceId {
    uint32_t slot = 0;
    uint32_t generation = 0; // 0 never names a voice

    bool Valid() const { return generation != 0; }
    friend bool operator==(const VoiceId&, const VoiceId&) = default;
};

struct VoiceParams {
    float volume = 1.0f; // 0..1
    bool loop = false;
    float pan = 0.0f;          // -1 full left .. 1 full right (the 2D part)
    float spatialBlend = 0.0f; // 0 plays 2D with `pan`, 1 is fully positioned in 3D
    glm::vec3 position{0.0f};  // world position used by the 3D part
    float minDistance = 1.0f;  // full volume up to this distance from the listener
    float maxDistance = 50.0f; // silent from this distance on; linear in between
    bool paused = false;       // start paused; Resume() starts it
    // Fire-and-forget (shots, impacts): never loops, and when every voice is
    // busy the oldest one-shot is cut to make room for a new sound.
    bool oneShot = false;
};

class AudioMixer {
public:
    using ClipPtr = std::shared_ptr<const WavData>;

    // The voice table is fixed; maxVoices is clamped to 1..4096.
    explicit AudioMixer(int maxVoices = 64);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Starts a voice. Returns an invalid id (Valid() == false) when the clip is
    // null, empty or not mono/stereo, or when every voice is busy and none of
    // them is a one-shot that could be cut.
    VoiceId Play(ClipPtr clip, const VoiceParams& params = {});
    void Stop(VoiceId id);
    void StopAll();
    void Pause(VoiceId id);
    void Resume(VoiceId id);
    void SetVolume(VoiceId id, float volume);
    void SetPan(VoiceId id, float pan);
    void SetLoop(VoiceId id, bool loop);
    void SetPosition(VoiceId id, const glm::vec3& position);

    // True from Play until the voice ends or is stopped; a paused voice is
    // still playing (it holds its place), see IsPaused.
    bool IsPlaying(VoiceId id) const;
    bool IsPaused(VoiceId id) const;
    // Read position in source frames (fractional while resampling); -1 when the
    // id names no voice.
    double PlaybackFrame(VoiceId id) const;
    int ActiveVoices() const;
    int MaxVoices() const { return static_cast<int>(voices_.size()); }

    // The ear for 3D voices. `forward` and `up` need not be normalised; the
    // right vector is forward x up. Degenerate axes keep the previous right.
    void SetListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up);
    void SetMasterVolume(float volume); // 0..1
    float MasterVolume() const;

    // Overwrites `frames` interleaved stereo frames of `stereoOut` with the sum
    // of all unpaused voices, clamped to -1..1. Clips at other rates are
    // resampled to `outputRate` by linear interpolation. Gain changes between
    // calls are ramped across the block so they do not click. Voices that reach
    // the end of a non-looping clip are released.
    void Mix(float* stereoOut, int frames, int outputRate);

private:
    struct Voice {
        ClipPtr clip;
        VoiceParams params;
        uint32_t generation = 1;
        bool active = false;
        double cursor = 0.0;  // source frame
        uint64_t started = 0; // Play order, to find the oldest one-shot
        bool gainsPrimed = false;
        float gainLeft = 0.0f; // gains reached at the end of the previous block
        float gainRight = 0.0f;
    };

    Voice* FindLocked(VoiceId id);
    const Voice* FindLocked(VoiceId id) const;
    ClipPtr ReleaseLocked(Voice& voice);
    void ReapLocked();
    void TargetGainsLocked(const Voice& voice, float& left, float& right) const;
    void MixVoiceLocked(Voice& voice, float* out, int frames, int outputRate);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::vector<ClipPtr> finished_; // clips of voices that ended inside Mix; capacity = voice count
    uint64_t playCounter_ = 0;
    float master_ = 1.0f;
    glm::vec3 listenerPosition_{0.0f};
    glm::vec3 listenerRight_{1.0f, 0.0f, 0.0f};
};

} // namespace engine
