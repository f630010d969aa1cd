#pragma once
// Something soldiers can shoot that is not a soldier: a stand-in for the player in
// test ranges and firefights without the first-person kit. It takes kit damage,
// keeps count of the hits, and is dead at 0 hit points (soldiers then leave it).
#include <string>

#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "kits/combat/DamageInfo.h"

namespace kits {

class TrainingTarget : public engine::Component, public DamageReceiver {
public:
    float hitPoints = 100.0f;
    bool invulnerable = false;  // counts hits but never dies

    void TakeDamage(const DamageInfo& damage) override;
    bool IsDead() const override { return !invulnerable && hitPoints <= 0.0f; }

    int hitCount() const { return hits_; }
    float damageTaken() const { return taken_; }
    const DamageInfo& lastHit() const { return last_; }

    static void Reflect(engine::TypeBuilder<TrainingTarget>& t);

private:
    int hits_ = 0;
    float taken_ = 0.0f;
    DamageInfo last_;
};

} // namespace kits
