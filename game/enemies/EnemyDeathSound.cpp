/*
 * Turns a soldier's death into at most one sound. PlayDeathAudio hands its clip list and its
 * chance to PlayAClip, which checks the source, rolls the chance, draws a number below the sum of
 * the weights and lets Pick turn that number into an entry. The sum and Pick must leave out the
 * same entries, because the sum bounds the draw.
 */
#include "game/enemies/EnemyDeathSound.h"

#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentReflect.h"
#include "engine/random/Random.h"

namespace game {

void EnemyDeathSound::WeightedClip::Reflect(engine::TypeBuilder<WeightedClip>& t) {
    t.Name("WeightedClip").Field("audioClip", &WeightedClip::audioClip).Field("oddsToPlay", &WeightedClip::oddsToPlay);
}

void EnemyDeathSound::Reflect(engine::TypeBuilder<EnemyDeathSound>& t) {
    t.Field("audioEnabled", &EnemyDeathSound::audioEnabled)
        .Field("oddsToPlayDeathAudio", &EnemyDeathSound::oddsToPlayDeathAudio)
        .Field("deathAudio", &EnemyDeathSound::deathAudio)
        .Method("PlayDeathAudio", &EnemyDeathSound::PlayDeathAudio);
}

void EnemyDeathSound::PlayDeathAudio() { PlayAClip(deathAudio, oddsToPlayDeathAudio); }

int EnemyDeathSound::Pick(const std::vector<WeightedClip>& audios, int a) {
    // Each entry owns as many values of the draw as its weight: entry i takes
    // a in [w0 + .. + w(i-1), w0 + .. + wi). Entries without a positive weight take none.
    for (size_t i = 0; i < audios.size(); ++i) {
        if (audios[i].oddsToPlay <= 0) continue;
        // With weights 2, 0, 3 and a = 2, the first entry leaves 0, which is not yet below 0, the
        // second is skipped and the third leaves -3, so index 2 is returned.
        a -= audios[i].oddsToPlay;
        if (a < 0) return static_cast<int>(i);
    }
    return -1;
}

int EnemyDeathSound::PlayAClip(const std::vector<WeightedClip>& audios, float odds) {
    if (!audioEnabled) return -1;
    engine::AudioSource* source = GetComponent<engine::AudioSource>();
    if (!source || source->isPlaying()) return -1;
    // The chance is rolled before the empty test, so an empty list still uses up a random value.
    if (!(odds > engine::Random::value()) || audios.empty()) return -1;
    int sum = 0;
    for (const WeightedClip& entry : audios)
        if (entry.oddsToPlay > 0) sum += entry.oddsToPlay;
    if (sum <= 0) return -1;  // nothing to draw from (reported by validate)
    const int picked = Pick(audios, engine::Random::Range(0, sum));
    if (picked < 0) return -1;
    source->spatialBlend = 0.2f;
    source->SetVolume(1.0f);
    // A picked entry without a clip stays silent, but its index is still returned.
    if (const engine::AudioClip* clip = audios[static_cast<size_t>(picked)].audioClip) source->PlayOneShot(clip);
    return picked;
}

} // namespace game
