/*
 * Finds who takes a hit and hands it over, trying a hit zone first, then a damage receiver, then
 * an object that answers the damage message. The first taker ends the search, so one Deliver call
 * applies a hit once.
 */
#include "kits/fps/HitResolver.h"

#include "engine/core/GameObject.h"
#include "kits/combat/HitZone.h"
#include "kits/fps/FpsHooks.h"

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

void HitResolver::SendDamage(engine::GameObject& target, float amount, const DamageInfo& damage) {
    const std::shared_ptr<const FpsHooks> hooks = FpsHooks::Current();
    if (hooks->onObjectHit && hooks->onObjectHit(target, amount, damage)) return;
    target.SendMessage(ApplyDamageName(), engine::MethodArg(amount));
}

HitResolver::Outcome HitResolver::Deliver(engine::GameObject& hitObject, const DamageInfo& damage, float messageScale) {
    // A zone whose Hit returns false does not end the search; the receiver and message steps still
    // get their turn.
    if (HitZone* zone = hitObject.GetComponent<HitZone>(); zone && zone->Hit(damage)) return Outcome::HitZone;
    if (DamageReceiver* receiver = FindDamageReceiver(hitObject)) {
        receiver->TakeDamage(damage);
        return Outcome::Receiver;
    }
    if (engine::GameObject* target = FindMessageTarget(hitObject)) {
        // Only this path uses messageScale: a hit of 40 with a scale of 0.5 sends 20, while the
        // DamageInfo beside it still says 40.
        SendDamage(*target, damage.amount * messageScale, damage);
        return Outcome::Message;
    }
    return Outcome::Nothing;
}

} // namespace kits
