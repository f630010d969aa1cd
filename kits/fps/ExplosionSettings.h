#pragma once
// What a blast does: damage at the centre falling linearly to nothing at the
// radius, a push on rigid bodies, a sound and an optional effect object.
#include "engine/audio/AudioClipCodec.h"
#include "engine/content/TemplateCodec.h"
#include "engine/content/TemplateRef.h"
#include "engine/registry/TypeBuilder.h"

namespace engine {
class AudioClip;
}

namespace kits {

struct ExplosionSettings {
    float damage = 100.0f;
    float radius = 6.0f;
    float force = 12.0f;            // impulse at the centre, falling off like the damage
    float upwardsModifier = 1.0f;   // bodies are pushed as if from this far below the centre
    const engine::AudioClip* sound = nullptr;  // none: the content's "explosion" sound
    engine::TemplateRef effect;     // optional object made at the centre (particles)
    float effectLifetime = 3.0f;

    static void Reflect(engine::TypeBuilder<ExplosionSettings>& t) {
        t.Name("ExplosionSettings")
            .Field("damage", &ExplosionSettings::damage)
            .Field("radius", &ExplosionSettings::radius)
            .Field("force", &ExplosionSettings::force)
            .Field("upwardsModifier", &ExplosionSettings::upwardsModifier)
            .Field("sound", &ExplosionSettings::sound)
            .Field("effect", &ExplosionSettings::effect)
            .Field("effectLifetime", &ExplosionSettings::effectLifetime);
    }
};

} // namespace kits
