/*
 * A hit climbs the parent chain until a damage taker is found, and a scaled copy of it is passed
 * on, so the caller's DamageInfo stays unchanged.
 */
#include "kits/combat/HitZone.h"

namespace kits {

DamageReceiver* FindDamageReceiver(engine::GameObject& object) {
    // The object itself is tried first; components being destroyed are passed over, so the search
    // goes on to a receiver that stays.
    for (engine::Transform* t = &object.transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (auto* r = dynamic_cast<DamageReceiver*>(c.get()); r && !c->IsDestroying()) return r;
    return nullptr;
}

DamageReceiver* HitZone::Receiver() const { return FindDamageReceiver(gameObject()); }

bool HitZone::Hit(const DamageInfo& damage) {
    DamageReceiver* r = Receiver();
    if (!r) return false;
    DamageInfo scaled = damage;
    scaled.amount *= multiplier;
    r->TakeDamage(scaled);
    return true;
}

} // namespace kits
