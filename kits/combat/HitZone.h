#pragma once
// A collider region of a body (head, torso, limbs) with a damage multiplier. Hits on
// it reach the nearest DamageReceiver on its object or above it in the hierarchy.
#include "engine/core/Component.h"
#include "engine/registry/TypeBuilder.h"
#include "kits/combat/DamageInfo.h"

namespace kits {

class HitZone : public engine::Component {
public:
    float multiplier = 1.0f;

    // Scales the damage and passes it on; false when nothing above takes damage.
    bool Hit(const DamageInfo& damage);
    DamageReceiver* Receiver() const;

    static void Reflect(engine::TypeBuilder<HitZone>& t) { t.Field("multiplier", &HitZone::multiplier); }
};

// Finds the first DamageReceiver on the object or its ancestors.
DamageReceiver* FindDamageReceiver(engine::GameObject& object);

} // namespace kits
