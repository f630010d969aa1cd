#pragma once
// Reward of a tower-defence target: on "OnDead" the shop (WS_BuyMenu) gains
// MoneyPlus money and ScorePlus score, when a shop exists.
#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class WS_EnemyDead : public engine::Component {
public:
    int ScorePlus = 1;
    int MoneyPlus = 20;

    void OnDead();

    static void Reflect(engine::TypeBuilder<WS_EnemyDead>& t);
};

} // namespace game
