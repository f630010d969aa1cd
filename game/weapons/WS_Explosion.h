#pragma once
// Explosion effect: when enabled it plays one of its sounds and pushes every rigid
// body within Radius away (gravity on, non-kinematic, explosion force Force with an
// upward modifier of 3).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "game/weapons/EffectSpeaker.h"

namespace engine {
class AudioClip;
class Collider;
} // namespace engine

namespace game {

class WS_Explosion : public engine::Component {
public:
    int Force = 0;
    int Radius = 0;
    std::vector<const engine::AudioClip*> Sounds;

    void Awake() override;
    void OnEnable() override;

    int BodiesPushed() const { return bodiesPushed_; }

    static void Reflect(engine::TypeBuilder<WS_Explosion>& t);

private:
    EffectSpeaker speaker_;
    std::vector<engine::Collider*> overlap_;
    int bodiesPushed_ = 0;
};

} // namespace game
