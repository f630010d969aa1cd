/*
 * Records hits and lowers hit points until the target is dead, after which further damage is
 * ignored.
 */
#include "kits/soldiers/TrainingTarget.h"

#include "engine/app/TraceLog.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace kits {

void TrainingTarget::TakeDamage(const DamageInfo& damage) {
    // Written as a negated comparison so that a NaN amount is rejected along with zero and
    // negative ones.
    if (IsDead() || !(damage.amount > 0.0f)) return;
    ++hits_;
    taken_ += damage.amount;
    last_ = damage;
    // The hit is already counted here; only the hit points are spared.
    if (invulnerable) return;
    hitPoints -= damage.amount;
    if (hitPoints <= 0.0f)
        engine::TraceLog::Event("target_down", {{"name", gameObject().name()}});
}

void TrainingTarget::Reflect(engine::TypeBuilder<TrainingTarget>& t) {
    t.Field("hitPoints", &TrainingTarget::hitPoints).Field("invulnerable", &TrainingTarget::invulnerable);
}

} // namespace kits
