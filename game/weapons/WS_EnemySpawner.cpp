/*
 * Creates enemies on a timer and makes each a little stronger. Start sets the clock, and Update
 * passes through the interval and the live count before it places a new enemy and raises its hit
 * points and money. timeSpawnTemp and numberOfSpawned move only after a successful spawn, so a
 * failed attempt is repeated on the next frame.
 */
#include "game/weapons/WS_EnemySpawner.h"

#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/time/Time.h"
#include "game/weapons/SpawnPlacement.h"
#include "game/weapons/WS_DamageManager.h"
#include "game/weapons/WS_EnemyDead.h"

namespace game {

namespace {
// Growth per spawn so far: hit points and money added to each new enemy.
constexpr float kHitPointsPerSpawn = 1.7f;
constexpr float kMoneyPerSpawn = 0.1f;
} // namespace

void WS_EnemySpawner::Reflect(engine::TypeBuilder<WS_EnemySpawner>& t) {
    t.Field("ObjectSpawn", &WS_EnemySpawner::ObjectSpawn)
        .Field("ScaleMult", &WS_EnemySpawner::ScaleMult)
        .Field("RandomScale", &WS_EnemySpawner::RandomScale)
        .Field("TimeSpawn", &WS_EnemySpawner::TimeSpawn)
        .Field("ObjectCount", &WS_EnemySpawner::ObjectCount)
        .Field("Radiun", &WS_EnemySpawner::Radiun)
        .Field("Delay", &WS_EnemySpawner::Delay)
        .Field("timeSpawnTemp", &WS_EnemySpawner::timeSpawnTemp)
        .Field("numberOfSpawned", &WS_EnemySpawner::numberOfSpawned);
}

void WS_EnemySpawner::Start() {
    if (auto* renderer = gameObject().GetComponent<engine::MeshRenderer>()) renderer->SetEnabled(false);
    // The delay is put into the clock itself: starting at 0 with Delay 3 and TimeSpawn 20, the
    // first spawn is due at 23.
    timeSpawnTemp = static_cast<float>(engine::Time::time()) + Delay;
}

void WS_EnemySpawner::Update() {
    if (!ObjectSpawn.tmpl) return;
    const float now = static_cast<float>(engine::Time::time());
    if (now < timeSpawnTemp + TimeSpawn) return;
    // The clock is left alone while the limit is reached, so a replacement comes as soon as an
    // enemy is gone if the interval has already passed. With ObjectCount 0 nothing is ever
    // spawned.
    if (static_cast<float>(SpawnPlacement::LiveEnemies(enemies_)) >= ObjectCount) return;
    engine::GameObject* spawned =
        SpawnPlacement::Spawn(ObjectSpawn, transform().position(), Radiun, RandomScale, ScaleMult);
    if (!spawned) return;
    if (auto* hp = spawned->GetComponent<WS_DamageManager>())
        hp->HP += static_cast<int>(static_cast<float>(numberOfSpawned) * kHitPointsPerSpawn);
    if (auto* reward = spawned->GetComponent<WS_EnemyDead>())
        reward->MoneyPlus += static_cast<int>(static_cast<float>(numberOfSpawned) * kMoneyPerSpawn);
    timeSpawnTemp = now;
    ++numberOfSpawned;
}

} // namespace game
