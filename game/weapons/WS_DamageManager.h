#pragma once
// Hit points of a simple target. ApplyDamage (also the "ApplyDamage" message) counts
// HP down; the hit that takes it to 0 or below calls Dead(): the death effect, the
// object's removal at the end of the frame and the "OnDead" message. Later hits are
// ignored.
#include <vector>

#include "engine/content/TemplateRef.h"
#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class AudioClip;
}

namespace game {

class WS_DamageManager : public engine::Component {
public:
    std::vector<const engine::AudioClip*> HitSound;
    engine::TemplateRef Effect;
    int HP = 100;

    void ApplyDamage(int damage);
    // The "ApplyDamage" message carries a real number; it is truncated to whole points.
    void ApplyDamageMessage(float damage);
    void Dead();

    static void Reflect(engine::TypeBuilder<WS_DamageManager>& t);
};

} // namespace game
