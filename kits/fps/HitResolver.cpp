#include "kits/fps/HitResolver.h"

#include "engine/core/GameObject.h"
#include "kits/combat/HitZone.h"

namespace kits {

namespace {
engine::NameId ApplyDamageName() {
    static const engine::NameId id = engine::InternName("ApplyDamage");
    return id;
}
} // namespace

engine::GameObject* HitResolver::FindMessageTarget(engine::GameObject& object) {
    for (engine::Transform* t = &object.transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (!c->IsDestroying() && c->type().FindMethod(ApplyDamageName())) return &t->gameObject();
    return nullptr;
}

HitResolver::Outcome HitResolver::Deliver(engine::GameObject& hitObject, const DamageInfo& damage, float messageScale) {
    if (HitZone* zone = hitObject.GetComponent<HitZone>(); zone && zone->Hit(damage)) return Outcome::HitZone;
    if (DamageReceiver* receiver = FindDamageReceiver(hitObject)) {
        receiver->TakeDamage(damage);
        return Outcome::Receiver;
    }
    if (engine::GameObject* target = FindMessageTarget(hitObject)) {
        target->SendMessage(ApplyDamageName(), engine::MethodArg(damage.amount * messageScale));
        return Outcome::Message;
    }
    return Outcome::Nothing;
}

} // namespace kits
