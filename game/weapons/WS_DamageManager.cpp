/*
 * Counts a target's hit points down and announces its death. ApplyDamageMessage feeds ApplyDamage,
 * which calls Dead on the hit that uses up the last points; Dead sends "OnDead", which
 * WS_EnemyDead answers.
 */
#include "game/weapons/WS_DamageManager.h"

#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/random/Random.h"
#include "game/weapons/WeaponPool.h"

namespace game {

namespace {

const engine::NameId kDamageManagerOnDead = engine::InternName("OnDead");

} // namespace

void WS_DamageManager::Reflect(engine::TypeBuilder<WS_DamageManager>& t) {
    t.Field("HitSound", &WS_DamageManager::HitSound)
        .Field("Effect", &WS_DamageManager::Effect)
        .Field("HP", &WS_DamageManager::HP)
        .Method("ApplyDamage", &WS_DamageManager::ApplyDamageMessage)
        .Method("Dead", &WS_DamageManager::Dead);
}

void WS_DamageManager::ApplyDamage(int damage) {
    // This test keeps death to one call: from HP 100, hits of 40 leave 60, 20 and -20, the third
    // calls Dead, and a fourth stops here without a sound.
    if (HP <= 0) return;
    if (!HitSound.empty())
        engine::AudioSource::PlayClipAtPoint(
            HitSound[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(HitSound.size())))], transform().position());
    HP -= damage;
    if (HP <= 0) Dead();
}

// The fraction is dropped: 9.8 takes 9 points, and 0.9 takes none though the hit sound still
// plays.
void WS_DamageManager::ApplyDamageMessage(float damage) { ApplyDamage(static_cast<int>(damage)); }

void WS_DamageManager::Dead() {
    if (Effect) {
        if (engine::GameObject* effect = WeaponPool::Spawn(Effect, transform().position(), transform().rotation()))
            WeaponPool::Release(*effect, WeaponPool::kEffectLifetime);
    }
    WeaponPool::Release(gameObject());
    // The released object stays until the end of the frame, so its components can still receive
    // this.
    gameObject().SendMessage(kDamageManagerOnDead);
}

} // namespace game
