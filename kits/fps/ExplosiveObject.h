#pragma once
// A barrel, a charge: takes damage until its hit points run out, then goes off once
// (after `chainDelay`, so neighbouring barrels set each other off in a quick chain
// rather than in one instant). Detonate() sets it off at once, whatever its hit
// points. The object is removed when it goes off unless `keepObject` is set.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "kits/combat/DamageInfo.h"
#include "kits/fps/ExplosionSettings.h"

namespace kits {

class ExplosiveObject : public engine::Component, public DamageReceiver {
public:
    float hitPoints = 30.0f;
    float chainDelay = 0.15f;  // seconds from the last hit point to the blast
    bool keepObject = false;   // hide the object instead of destroying it
    ExplosionSettings explosion;

    void TakeDamage(const DamageInfo& damage) override;
    bool IsDead() const override { return detonated_ || armed_; }
    // The "ApplyDamage" message (one number), from the game's own projectiles.
    void ApplyDamage(float amount);
    void Detonate();
    bool detonated() const { return detonated_; }

    void Update() override;

    static void Reflect(engine::TypeBuilder<ExplosiveObject>& t);

private:
    bool armed_ = false;       // out of hit points, waiting for chainDelay
    bool detonated_ = false;
    double detonateAt_ = 0.0;
    engine::Handle<engine::GameObject> lastAttacker_;
};

} // namespace kits
