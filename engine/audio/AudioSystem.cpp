/*
 * Advances the registered sources once per update and then parks point one-shots whose time is up.
 * A kept one-shot cycles between busy and free: TakeParkedOneShot claims a free entry, KeepOneShot
 * gives it a new due time, and AfterUpdate frees it again. The lists hold plain pointers, so
 * sources must leave through Remove and ForgetOneShot before they are destroyed.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

void AudioSystem::Add(AudioSource* s) {
    if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}

void AudioSystem::Remove(AudioSource* s) { sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end()); }

void AudioSystem::AfterUpdate() {
    // Playheads use unscaled time, while the due times below are compared with game time.
    double dt = Engine::Current().time().unscaledDeltaTime;
    for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->Advance(dt);
    // Park the one-shots whose time is up, when their temporary object would have gone.
    const double now = Engine::Current().time().time;
    for (size_t i = 0; i < oneShots_.size(); ++i) {
        OneShot& o = oneShots_[i];
        if (!o.busy || o.due > now + 1e-9) continue;
        o.busy = false;
        o.source->gameObject().SetActive(false);
    }
}

AudioSource* AudioSystem::TakeParkedOneShot() {
    for (OneShot& o : oneShots_) {
        if (o.busy || o.source->IsDestroying() || o.source->gameObject().IsDestroying()) continue;
        // Claimed at once so a second request cannot get the same source. The old due time stays
        // until KeepOneShot replaces it.
        o.busy = true;
        return o.source;
    }
    return nullptr;
}

void AudioSystem::KeepOneShot(AudioSource* source, double due) {
    // A reused source already has an entry and is updated in place; only a newly created one is
    // appended, so no source appears twice.
    for (OneShot& o : oneShots_) {
        if (o.source != source) continue;
        o.busy = true;
        o.due = due;
        return;
    }
    oneShots_.push_back({source, due, true});
}

void AudioSystem::ForgetOneShot(AudioSource* source) {
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                   [source](const OneShot& o) { return o.source == source; }),
                    oneShots_.end());
}

} // namespace engine
