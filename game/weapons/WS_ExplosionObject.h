#pragma once
// Debris effect: when enabled it plays one of its sounds and throws Num pooled copies
// of Prefab around its position with a random rotation, scale Scale (or a random
// whole scale from 1 to Scale - 1) and a random force within +/- Force per axis; each
// piece goes back to the pool after LifeTimeObject seconds.
#include <vector>

#include <glm/glm.hpp>

#include "engine/content/TemplateRef.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "game/weapons/EffectSpeaker.h"

namespace engine {
class AudioClip;
}

namespace game {

class WS_ExplosionObject : public engine::Component {
public:
    glm::vec3 Force{0.0f};
    engine::TemplateRef Prefab;
    int Num = 0;
    int Scale = 20;
    std::vector<const engine::AudioClip*> Sounds;
    float LifeTimeObject = 2.0f;
    bool RandomScale = false;

    void Awake() override;
    void OnEnable() override;

    int PiecesThrown() const { return piecesThrown_; }
    int LastScale() const { return lastScale_; }
    // The scale of one piece: Scale, or with RandomScale a whole number from 1 to Scale - 1.
    int PieceScale() const;

    static void Reflect(engine::TypeBuilder<WS_ExplosionObject>& t);

private:
    EffectSpeaker speaker_;
    int piecesThrown_ = 0;
    int lastScale_ = 0;
};

} // namespace game
