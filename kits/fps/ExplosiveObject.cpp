/*
 * Turns damage into a single blast, usually a delayed one. TakeDamage lowers the hit points and,
 * when they run out, either calls Detonate or arms a timer that Update checks. Both armed_ and
 * detonated_ count as dead, so hits during the wait neither move the blast time nor change who is
 * credited.
 */
#include "kits/fps/ExplosiveObject.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/time/Time.h"
#include "kits/fps/ExplosionDamage.h"

namespace kits {

void ExplosiveObject::Reflect(engine::TypeBuilder<ExplosiveObject>& t) {
    t.Field("hitPoints", &ExplosiveObject::hitPoints)
        .Field("chainDelay", &ExplosiveObject::chainDelay)
        .Field("keepObject", &ExplosiveObject::keepObject)
        .Field("explosion", &ExplosiveObject::explosion)
        .Method("ApplyDamage", &ExplosiveObject::ApplyDamage)
        .Method("Detonate", &ExplosiveObject::Detonate);
}

void ExplosiveObject::TakeDamage(const DamageInfo& damage) {
    if (IsDead() || !std::isfinite(damage.amount) || damage.amount <= 0.0f) return;
    hitPoints -= damage.amount;
    // A hit without an attacker, such as the ApplyDamage message, leaves the earlier one credited.
    if (damage.attacker) lastAttacker_ = damage.attacker;
    if (hitPoints > 0.0f) return;
    if (chainDelay <= 0.0f) {
        Detonate();
        return;
    }
    armed_ = true;
    // With the default delay of 0.15, running out at time 10 sets the blast for 10.15.
    detonateAt_ = engine::Time::time() + chainDelay;
}

void ExplosiveObject::ApplyDamage(float amount) {
    DamageInfo info;
    info.amount = amount;
    info.kind = DamageKind::Other;
    TakeDamage(info);
}

void ExplosiveObject::Update() {
    if (armed_ && !detonated_ && engine::Time::time() >= detonateAt_) Detonate();
}

void ExplosiveObject::Detonate() {
    if (detonated_) return;
    // Set before the blast: a neighbour going off inside Explode may reach this object again, and
    // the flag makes that second call return at once.
    detonated_ = true;
    armed_ = false;
    hitPoints = std::min(hitPoints, 0.0f);
    const glm::vec3 centre = transform().position();
    // Out of the world first, so the blast neither finds nor pushes this object.
    if (keepObject) gameObject().SetActive(false);
    ExplosionDamage::Explode(explosion, centre, lastAttacker_.get(), &gameObject());
    if (!keepObject) engine::Destroy(&gameObject());
}

} // namespace kits
