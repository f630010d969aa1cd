#pragma once
// Plays one of several weighted death sounds, with a given probability, through the
// soldier's own sound source when the soldier dies.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class AudioClip;
}

namespace game {

class EnemyDeathSound : public engine::Component {
public:
    struct WeightedClip {
        const engine::AudioClip* audioClip = nullptr;
        int oddsToPlay = 1;  // weight among the entries
        static void Reflect(engine::TypeBuilder<WeightedClip>& t);
    };

    bool audioEnabled = true;
    float oddsToPlayDeathAudio = 0.5f;
    std::vector<WeightedClip> deathAudio;

    void PlayDeathAudio();
    // Plays one of `audios` with probability `odds`; nothing while the soldier's source
    // is busy or sounds are off. Returns the entry played, or -1.
    int PlayAClip(const std::vector<WeightedClip>& audios, float odds);
    // The entry a draw `a` in 0 .. sum of weights - 1 falls on (-1 when there is none).
    static int Pick(const std::vector<WeightedClip>& audios, int a);

    static void Reflect(engine::TypeBuilder<EnemyDeathSound>& t);
};

} // namespace game
