/*
 * Tracks what a source is playing by its own clock and mirrors it to a mixer voice when there is a
 * mixer and the source is not muted. Play, Pause and Stop change the local state first and then
 * the voice named by voice_, while Advance moves the playhead and ends finished clips. One-shots
 * run beside this: only their remaining time is kept, not their voice ids, so Stop and Pause do
 * not reach them. PlayClipAtPoint borrows a parked source from AudioSystem or creates one, then
 * hands it back with a due time.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Trace.h"

namespace engine {

namespace {
AudioSystem& System() { return Engine::Current().Service<AudioSystem>(); }
} // namespace

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
}

void AudioSource::OnEnable() {
    System().Add(this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    // Stop leaves this countdown alone, so it is cleared here or isPlaying would stay true on a
    // disabled source.
    oneShotRemaining_ = 0.0;
    System().Remove(this);
}

// The system holds raw pointers in two lists, and both must drop this source before it goes.
// Removing one that OnDisable already took out does nothing.
void AudioSource::OnDestroy() {
    AudioSystem& system = System();
    system.Remove(this);
    system.ForgetOneShot(this);
}

void AudioSource::Trace(const AudioClip* c, float vol, bool oneShot) const {
    engine::Trace& trace = Engine::Current().Service<engine::Trace>();
    if (!trace.IsOpen()) return;  // building the fields allocates: a run without a trace skips them
    trace.Event("sound", {{"clip", c->name()}, {"object", gameObject().name()}, {"volume", vol}, {"oneShot", oneShot}});
}

void AudioSource::Play() {
    if (!clip) return;
    // Restarting cuts the voice still sounding from an earlier Play; otherwise its id would be
    // overwritten and it could no longer be controlled.
    Stop();
    playing_ = true;
    paused_ = false;
    playhead_ = 0.0;
    Trace(clip, volume, false);
    if (AudioMixer* mixer = System().mixer(); mixer && !mute) {
        VoiceParams p;
        p.volume = volume;
        p.loop = loop;
        p.spatialBlend = spatialBlend;
        p.position = transform().position();
        // The id may come back invalid, for instance when all voices are busy. The source still
        // counts as playing, and the Valid checks elsewhere then skip the mixer.
        voice_ = mixer->Play(clip->Data(), p);
    }
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    playhead_ = 0.0;
    if (AudioMixer* mixer = System().mixer(); mixer && voice_.Valid()) mixer->Stop(voice_);
    voice_ = {};
}

void AudioSource::Pause() {
    if (!playing_) return;
    paused_ = true;
    if (AudioMixer* mixer = System().mixer(); mixer && voice_.Valid()) mixer->Pause(voice_);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    if (AudioMixer* mixer = System().mixer(); mixer && voice_.Valid()) mixer->Resume(voice_);
}

void AudioSource::PlayOneShot(const AudioClip* c, float volumeScale) {
    if (!c || !isActiveAndEnabled()) return;
    float v = volume * volumeScale;
    Trace(c, v, true);
    // Overlapping one-shots keep the longest wait: with 2 s left, a new 0.5 s sound leaves it at
    // 2.
    oneShotRemaining_ = std::max(oneShotRemaining_, c->length());
    if (AudioMixer* mixer = System().mixer(); mixer && !mute) {
        VoiceParams p;
        p.volume = v;
        p.oneShot = true;
        p.spatialBlend = spatialBlend;
        p.position = transform().position();
        mixer->Play(c->Data(), p);
    }
}

void AudioSource::PlayClipAtPoint(const AudioClip* c, const glm::vec3& position, float vol) {
    if (!c) return;
    AudioSystem& system = System();
    AudioSource* s = system.TakeParkedOneShot();
    if (s) {
        // A parked one: woken without a clip, so waking plays nothing before Play below.
        s->clip = nullptr;
        s->mute = false;
        s->loop = false;
        s->transform().SetPosition(position);
        s->gameObject().SetActive(true);
    } else {
        GameObject* o = GameObject::Create("One shot audio");
        o->transform().SetPosition(position);
        // The new component has no clip yet, so enabling it cannot start playback before the
        // fields below are set.
        s = o->AddComponent<AudioSource>();
    }
    s->clip = c;
    s->volume = vol;
    s->spatialBlend = 1.0f;
    s->Play();
    // Parked when the temporary object of old would have been destroyed.
    Engine& engine = Engine::Current();
    // The small margin keeps the object active slightly past the clip's length, so parking does
    // not cut its end.
    system.KeepOneShot(s, engine.time().time + static_cast<double>(static_cast<float>(c->length()) + 0.05f));
}

bool AudioSource::isPlaying() const {
    if (oneShotRemaining_ > 0.0) return true;
    if (!playing_ || !clip) return false;
    return loop || playhead_ < clip->length();
}

// Also reaches the voice already playing, which assigning the volume field alone does not.
// One-shots already started keep their volume.
void AudioSource::SetVolume(float v) {
    volume = v;
    if (AudioMixer* mixer = System().mixer(); mixer && voice_.Valid()) mixer->SetVolume(voice_, v);
}

void AudioSource::Advance(double dt) {
    if (oneShotRemaining_ > 0.0) oneShotRemaining_ = std::max(0.0, oneShotRemaining_ - dt);
    if (!playing_ || paused_ || !clip) return;
    playhead_ += dt;
    // A long frame may span several rounds, hence the repeated subtraction: a 2 s clip at 1.9
    // advanced by 0.3 ends up at 0.2. A zero-length clip would never leave that loop, so it takes
    // the other branch and ends.
    if (loop && clip->length() > 0.0) {
        while (playhead_ >= clip->length()) playhead_ -= clip->length();
    } else if (playhead_ >= clip->length()) {
        playing_ = false;
        // Only the id is forgotten; a non-looping voice is released by the mixer when it reaches
        // the clip's end.
        voice_ = {};
    }
}

} // namespace engine
