/*
 * Pays for a kill when WS_DamageManager sends "OnDead", adding straight to the shop's totals.
 * WS_EnemySpawner may have raised MoneyPlus beforehand, and SurvivalController reads the same
 * field for its own reward.
 */
#include "game/weapons/WS_EnemyDead.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/Scene.h"
#include "game/weapons/demo/WS_BuyMenu.h"

namespace game {

void WS_EnemyDead::Reflect(engine::TypeBuilder<WS_EnemyDead>& t) {
    t.Field("ScorePlus", &WS_EnemyDead::ScorePlus).Field("MoneyPlus", &WS_EnemyDead::MoneyPlus).Method("OnDead", &WS_EnemyDead::OnDead);
}

void WS_EnemyDead::OnDead() {
    WS_BuyMenu* shop = engine::FindObjectOfType<WS_BuyMenu>();
    if (!shop) return;
    shop->Money += MoneyPlus;
    shop->Score += ScorePlus;
}

} // namespace game
