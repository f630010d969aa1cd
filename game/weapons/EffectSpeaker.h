#pragma once
// The positional speaker of a pooled weapon effect: the effect object's own AudioSource,
// or a 3D one added for one-shots (not playing on awake). Each time the effect is
// enabled it wakes the speaker (a pooled effect wakes its parts in order) and plays one
// of its sounds at random, without making an object per blast.
#include <vector>

#include "engine/core/Handle.h"

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
} // namespace engine

namespace game {

class EffectSpeaker {
public:
    // Finds or adds the speaker on `owner`.
    void Attach(engine::GameObject& owner);
    // Wakes the speaker and plays one of `sounds` at random (nothing when there are none).
    void PlayAny(const std::vector<const engine::AudioClip*>& sounds);

    engine::AudioSource* source() const;

private:
    engine::Handle<engine::AudioSource> source_;
};

} // namespace game
