/*
 * Holds a fixed table of voices that callers start and steer by id, and sums the unpaused ones
 * into a stereo block. Play cleans the parameters and fills a slot; later calls find that slot
 * through FindLocked, which rejects ids of an older generation. Mix then advances the voices,
 * ramping their gains towards what TargetGainsLocked computes. Methods ending in Locked do not
 * take the mutex themselves, so the caller must hold it. A voice becomes inactive only through
 * ReleaseLocked, which is what makes its old ids go stale.
 */
#include "engine/audio/AudioMixer.h"
#include "engine/core/Finite.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace engine {

namespace {

// Clamps to [lo, hi]; NaN becomes `fallback` so one bad value cannot poison the mix.
float Sanitize(float v, float lo, float hi, float fallback) {
    // NaN needs its own test because clamp's comparisons with it are all false and would hand it
    // back. Infinities simply clamp to the nearer bound.
    if (std::isnan(v)) return fallback;
    return std::clamp(v, lo, hi);
}


VoiceParams SanitizeParams(VoiceParams p) {
    p.volume = Sanitize(p.volume, 0.0f, 1.0f, 0.0f);
    p.pan = Sanitize(p.pan, -1.0f, 1.0f, 0.0f);
    p.spatialBlend = Sanitize(p.spatialBlend, 0.0f, 1.0f, 0.0f);
    if (!IsFinite(p.position)) p.position = glm::vec3(0.0f);
    // minDistance is cleaned first because maxDistance is then held at or above it.
    // TargetGainsLocked relies on that order of sizes for its falloff division.
    p.minDistance = std::isfinite(p.minDistance) ? std::max(p.minDistance, 0.0f) : 0.0f;
    p.maxDistance = std::isfinite(p.maxDistance) ? std::max(p.maxDistance, p.minDistance) : p.minDistance;
    // A looping one-shot would never end by itself, so oneShot wins; SetLoop keeps the same rule
    // later.
    if (p.oneShot) p.loop = false;
    return p;
}

} // namespace

AudioMixer::AudioMixer(int maxVoices) {
    // The table is never resized after this, so slot indices in ids stay within it.
    voices_.resize(static_cast<size_t>(std::clamp(maxVoices, 1, 4096)));
    finished_.reserve(voices_.size());
}

AudioMixer::Voice* AudioMixer::FindLocked(VoiceId id) {
    // A default id passes this bound with slot 0 but fails the generation test, since no slot ever
    // has generation 0.
    if (id.slot >= voices_.size()) return nullptr;
    Voice& v = voices_[id.slot];
    return v.active && v.generation == id.generation ? &v : nullptr;
}

const AudioMixer::Voice* AudioMixer::FindLocked(VoiceId id) const {
    return const_cast<AudioMixer*>(this)->FindLocked(id);
}

// Frees the slot and bumps its generation so ids already handed out stop matching. The clip is
// moved out to the caller, who decides where its reference is dropped; Mix parks it, Stop and Play
// let it go after unlocking.
AudioMixer::ClipPtr AudioMixer::ReleaseLocked(Voice& voice) {
    voice.active = false;
    if (++voice.generation == 0) voice.generation = 1; // 0 is reserved for "no voice"
    return std::move(voice.clip);
}

// Drops the clips Mix has parked. The const queries, SetListener and SetMasterVolume do not call
// it, so parked clips wait for one of the other calls.
void AudioMixer::ReapLocked() { finished_.clear(); }

VoiceId AudioMixer::Play(ClipPtr clip, const VoiceParams& params) {
    // A zero rate would freeze the cursor and an empty clip would leave MixVoiceLocked no sample
    // to read, so both are refused before a slot is touched.
    if (!clip || clip->Frames() == 0 || clip->sampleRate <= 0 || (clip->channels != 1 && clip->channels != 2))
        return {};
    ClipPtr cut; // a stolen voice's clip, released after the lock
    std::lock_guard lock(mutex_);
    ReapLocked();
    Voice* slot = nullptr;
    Voice* oldestOneShot = nullptr;
    for (Voice& v : voices_) {
        // Any free slot wins at once; the one-shot candidate matters only when the scan finds the
        // table full.
        if (!v.active) {
            slot = &v;
            break;
        }
        if (v.params.oneShot && (!oldestOneShot || v.started < oldestOneShot->started)) oldestOneShot = &v;
    }
    if (!slot) {
        if (!oldestOneShot) return {};
        slot = oldestOneShot;
        cut = ReleaseLocked(*slot);
    }
    slot->clip = std::move(clip);
    slot->params = SanitizeParams(params);
    slot->active = true;
    slot->cursor = 0.0;
    // The counter only grows, so the smallest value among one-shots marks the oldest.
    slot->started = ++playCounter_;
    // Makes the first block start at its target gain instead of ramping from whatever the slot's
    // previous voice left behind.
    slot->gainsPrimed = false;
    return VoiceId{static_cast<uint32_t>(slot - voices_.data()), slot->generation};
}

void AudioMixer::Stop(VoiceId id) {
    // Declared before the lock so it is destroyed after the unlock, keeping a possible free of the
    // clip out of the locked section.
    ClipPtr dropped;
    std::lock_guard lock(mutex_);
    ReapLocked();
    if (Voice* v = FindLocked(id)) dropped = ReleaseLocked(*v);
}

void AudioMixer::StopAll() {
    std::lock_guard lock(mutex_);
    ReapLocked();
    for (Voice& v : voices_)
        if (v.active) ReleaseLocked(v);
}

void AudioMixer::Pause(VoiceId id) {
    std::lock_guard lock(mutex_);
    ReapLocked();
    if (Voice* v = FindLocked(id)) v->params.paused = true;
}

void AudioMixer::Resume(VoiceId id) {
    std::lock_guard lock(mutex_);
    ReapLocked();
    if (Voice* v = FindLocked(id)) v->params.paused = false;
}

void AudioMixer::SetVolume(VoiceId id, float volume) {
    std::lock_guard lock(mutex_);
    ReapLocked();
    if (Voice* v = FindLocked(id)) v->params.volume = Sanitize(volume, 0.0f, 1.0f, 0.0f);
}

void AudioMixer::SetPan(VoiceId id, float pan) {
    std::lock_guard lock(mutex_);
    ReapLocked();
    if (Voice* v = FindLocked(id)) v->params.pan = Sanitize(pan, -1.0f, 1.0f, 0.0f);
}

void AudioMixer::SetLoop(VoiceId id, bool loop) {
    std::lock_guard lock(mutex_);
    ReapLocked();
    if (Voice* v = FindLocked(id)) v->params.loop = loop && !v->params.oneShot;
}

void AudioMixer::SetPosition(VoiceId id, const glm::vec3& position) {
    if (!IsFinite(position)) return;
    std::lock_guard lock(mutex_);
    ReapLocked();
    if (Voice* v = FindLocked(id)) v->params.position = position;
}

bool AudioMixer::IsPlaying(VoiceId id) const {
    std::lock_guard lock(mutex_);
    return FindLocked(id) != nullptr;
}

bool AudioMixer::IsPaused(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = FindLocked(id);
    return v && v->params.paused;
}

double AudioMixer::PlaybackFrame(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = FindLocked(id);
    return v ? v->cursor : -1.0;
}

int AudioMixer::ActiveVoices() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

void AudioMixer::SetListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up) {
    glm::vec3 right = glm::cross(forward, up);
    float len = glm::length(right);
    std::lock_guard lock(mutex_);
    if (IsFinite(position)) listenerPosition_ = position;
    // Parallel or zero axes give a cross product of almost no length, and dividing by it would
    // produce a meaningless direction.
    if (std::isfinite(len) && len > 1e-6f) listenerRight_ = right / len;
}

void AudioMixer::SetMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = Sanitize(volume, 0.0f, 1.0f, 0.0f);
}

float AudioMixer::MasterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

// Computes the gains a voice should reach by the end of the block, from volume, master, distance
// and pan. With minDistance 1 and maxDistance 50, a source at 25.5 gets attenuation 1 - 24.5/49 =
// 0.5.
void AudioMixer::TargetGainsLocked(const Voice& voice, float& left, float& right) const {
    const VoiceParams& p = voice.params;
    float gain = p.volume * master_;
    float pan = p.pan;
    if (p.spatialBlend > 0.0f) {
        glm::vec3 toSource = p.position - listenerPosition_;
        float distance = glm::length(toSource);
        float attenuation;
        if (distance <= p.minDistance)
            attenuation = 1.0f;
        else if (distance >= p.maxDistance)
            attenuation = 0.0f;
        else
            attenuation = 1.0f - (distance - p.minDistance) / (p.maxDistance - p.minDistance);
        // A source on top of the listener has no direction, so it plays centred rather than
        // dividing by almost zero. Otherwise this is the sine-like sideways share: 1 directly
        // right, 0 ahead or behind.
        float spatialPan = distance > 1e-4f ? glm::dot(toSource / distance, listenerRight_) : 0.0f;
        // Blends between no attenuation and the full one: attenuation 0.5 at spatialBlend 0.5
        // multiplies the gain by 0.75.
        gain *= 1.0f + (attenuation - 1.0f) * p.spatialBlend;
        pan += (std::clamp(spatialPan, -1.0f, 1.0f) - pan) * p.spatialBlend;
    }
    // Balance law: the centre plays at full level on both sides, panning only
    // attenuates the far side, so 2D interface sounds keep their authored level.
    left = gain * std::min(1.0f, 1.0f - pan);
    // With pan 0.5 the left side gets half the gain and the right side, capped at 1, gets all of
    // it.
    right = gain * std::min(1.0f, 1.0f + pan);
    // One non-finite gain would spoil the shared output for every voice summed into it.
    if (!std::isfinite(left)) left = 0.0f;
    if (!std::isfinite(right)) right = 0.0f;
}

void AudioMixer::MixVoiceLocked(Voice& voice, float* out, int frames, int outputRate) {
    const WavData& clip = *voice.clip;
    const size_t count = clip.Frames();
    const float* s = clip.samples.data();
    const bool stereo = clip.channels == 2;
    const bool loop = voice.params.loop;
    // Source frames per output frame: a 22050 Hz clip on a 44100 Hz output moves 0.5 per step, so
    // every second frame is interpolated halfway.
    const double step = static_cast<double>(clip.sampleRate) / outputRate;

    float targetLeft, targetRight;
    TargetGainsLocked(voice, targetLeft, targetRight);
    if (!voice.gainsPrimed) {
        voice.gainLeft = targetLeft;
        voice.gainRight = targetRight;
        voice.gainsPrimed = true;
    }
    const float startLeft = voice.gainLeft;
    const float startRight = voice.gainRight;
    const float rampLeft = (targetLeft - startLeft) / frames;
    const float rampRight = (targetRight - startRight) / frames;

    double cursor = voice.cursor;
    bool ended = false;
    for (int i = 0; i < frames; ++i) {
        // The cursor stays in [0, count) on entry to each pass, because Play starts it at 0 and
        // the end test below wraps it or stops. That keeps i0 a valid frame.
        size_t i0 = static_cast<size_t>(cursor);
        float frac = static_cast<float>(cursor - static_cast<double>(i0));
        // The frame after the last one is the first (looping) or the last again.
        size_t i1 = i0 + 1 < count ? i0 + 1 : (loop ? 0 : i0);
        float l, r;
        if (stereo) {
            l = s[2 * i0] + (s[2 * i1] - s[2 * i0]) * frac;
            r = s[2 * i0 + 1] + (s[2 * i1 + 1] - s[2 * i0 + 1]) * frac;
        } else {
            l = r = s[i0] + (s[i1] - s[i0]) * frac;
        }
        // Counting from 1 makes the last frame land on the target: from 0 to 1 over 4 frames the
        // gains are 0.25, 0.5, 0.75 and 1.
        float n = static_cast<float>(i + 1);
        out[2 * i] += l * (startLeft + rampLeft * n);
        out[2 * i + 1] += r * (startRight + rampRight * n);

        cursor += step;
        if (cursor >= static_cast<double>(count)) {
            if (!loop) {
                ended = true;
                break;
            }
            // fmod keeps the overshoot, so the loop stays in time, and copes with a step longer
            // than the whole clip.
            cursor = std::fmod(cursor, static_cast<double>(count));
        }
    }
    voice.cursor = cursor;
    voice.gainLeft = targetLeft;
    voice.gainRight = targetRight;
    if (ended) {
        // Capacity is the voice count, and a slot can only end again after Play
        // refills it, which empties this list first: it never reallocates.
        finished_.push_back(ReleaseLocked(voice));
    }
}

void AudioMixer::Mix(float* stereoOut, int frames, int outputRate) {
    if (!stereoOut || frames <= 0) return;
    // Silence is written before the rate check, so a bad outputRate still leaves a defined buffer,
    // and voices can simply add to it.
    std::fill(stereoOut, stereoOut + 2 * static_cast<size_t>(frames), 0.0f);
    if (outputRate <= 0) return;
    {
        std::lock_guard lock(mutex_);
        for (Voice& v : voices_)
            if (v.active && !v.params.paused) MixVoiceLocked(v, stereoOut, frames, outputRate);
    }
    // Clamping waits until all voices are summed, so loud voices of opposite sign can cancel
    // first. It touches only the caller's buffer and needs no lock.
    for (size_t i = 0; i < 2 * static_cast<size_t>(frames); ++i) stereoOut[i] = std::clamp(stereoOut[i], -1.0f, 1.0f);
}

} // namespace engine
