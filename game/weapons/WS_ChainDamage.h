#pragma once
// Forks a hit into chained effects: when enabled, for each target tag it creates a
// ChainObject link turned toward every object within Distance and the Direction cone
// that is nearer than every object seen before it (scene order), up to
// NumberChain + 1 links over all tags.
#include <vector>

#include "engine/content/TemplateRef.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "game/weapons/WS_WeaponBase.h"

namespace game {

class WS_ChainDamage : public WS_WeaponBase {
public:
    engine::TemplateRef ChainObject;
    int NumberChain = 5;
    int Distance = 100;
    float Direction = 0.5f;

    int chainCount = 0;  // links created by the last fork

    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<WS_ChainDamage>& t);

private:
    std::vector<engine::GameObject*> found_;
};

} // namespace game
