/*
 * Plays a blast's sound and effect, then deals its damage and pushes in two stages. The first
 * stage walks the colliders in the sphere and sorts what they belong to into receivers, message
 * targets and rigid bodies, without duplicates. The second goes through those lists in that order,
 * turning each stored distance into an amount with DamageAt. The counts in the result cover
 * targets that were really served, so one whose amount comes to 0 is not counted.
 */
#include "kits/fps/ExplosionDamage.h"

#include <algorithm>
#include <vector>

#include "engine/app/TraceLog.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/content/Sounds.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/components/Collider.h"
#include "engine/physics/components/Physics.h"
#include "engine/physics/components/Rigidbody.h"
#include "kits/combat/HitZone.h"
#include "kits/fps/HitResolver.h"

namespace kits {

namespace {

const engine::Sounds::Name kExplosionSound{"explosion"};  // when the settings name no sound

// Tells whether the object is root or lies below it. A null root matches nothing, so a blast
// without a source leaves no object out.
bool IsUnder(const engine::GameObject& object, const engine::GameObject* root) {
    if (!root) return false;
    for (const engine::Transform* t = &object.transform(); t; t = t->parent())
        if (&t->gameObject() == root) return true;
    return false;
}

template <class Key>
struct Nearest {
    Key key;
    float distance;
};

// Keeps one entry per key with its smallest distance: colliders of one receiver at 3 and 1.5 leave
// a single entry at 1.5.
template <class Key>
void KeepNearest(std::vector<Nearest<Key>>& list, Key key, float distance) {
    for (auto& n : list)
        if (n.key == key) {
            n.distance = std::min(n.distance, distance);
            return;
        }
    list.push_back({key, distance});
}

} // namespace

// With damage 100 and radius 6, distance 3 gives 50, and 6 or more gives 0. The early return also
// keeps a zero radius out of the division.
float ExplosionDamage::DamageAt(const ExplosionSettings& settings, float distance) {
    if (settings.radius <= 0.0f) return 0.0f;
    const float falloff = std::clamp(1.0f - distance / settings.radius, 0.0f, 1.0f);
    return settings.damage * falloff;
}

ExplosionDamage::Result ExplosionDamage::Explode(const ExplosionSettings& settings, const glm::vec3& centre,
                                                 engine::GameObject* attacker, engine::GameObject* source) {
    Result result;
    if (const engine::AudioClip* clip = settings.sound ? settings.sound : engine::Sounds::Find(kExplosionSound))
        engine::AudioSource::PlayClipAtPoint(clip, centre);
    if (settings.effect) {
        if (engine::GameObject* fx = engine::Instantiate(settings.effect, centre, glm::quat(1, 0, 0, 0)))
            engine::Destroy(fx, std::max(0.0f, settings.effectLifetime));
    }
    // A blast without a radius still has its sound and effect, but it hurts nothing and writes no
    // trace event.
    if (settings.radius <= 0.0f) return result;

    // Gather first, then apply: damage may set off more blasts or move things.
    std::vector<Nearest<DamageReceiver*>> receivers;
    std::vector<Nearest<engine::GameObject*>> messageTargets;
    std::vector<engine::Rigidbody*> bodies;
    for (engine::Collider* c : engine::Physics::OverlapSphere(centre, settings.radius)) {
        if (!c || c->IsDestroying()) continue;
        engine::GameObject& object = c->gameObject();
        if (IsUnder(object, source)) continue;
        // Measured to the collider's centre, not its nearest surface. A large collider can meet
        // the sphere with its centre past the radius; its amount is then 0 and the loops below
        // skip it.
        const float distance = glm::length(c->transform().TransformPoint(c->center()) - centre);
        DamageReceiver* receiver = nullptr;
        // The zone only leads to the receiver. Its multiplier plays no part in a blast, because
        // TakeDamage is called directly below and not through HitZone::Hit.
        if (HitZone* zone = object.GetComponent<HitZone>()) receiver = zone->Receiver();
        if (!receiver) receiver = FindDamageReceiver(object);
        if (receiver) KeepNearest(receivers, receiver, distance);
        else if (engine::GameObject* target = HitResolver::FindMessageTarget(object))
            KeepNearest(messageTargets, target, distance);
        engine::Rigidbody* body = c->attachedRigidbody();
        // Several colliders can share one body, so the search keeps it to one push. Kinematic
        // bodies are left out because forces do not move them.
        if (body && !body->isKinematic() && std::find(bodies.begin(), bodies.end(), body) == bodies.end())
            bodies.push_back(body);
    }

    // One DamageInfo serves all targets; only the amount is rewritten for each.
    DamageInfo info;
    info.attacker = attacker;
    info.kind = DamageKind::Explosion;
    info.point = centre;
    for (const auto& r : receivers) {
        info.amount = DamageAt(settings, r.distance);
        if (info.amount <= 0.0f) continue;
        r.key->TakeDamage(info);
        ++result.receiversHit;
    }
    for (const auto& m : messageTargets) {
        const float amount = DamageAt(settings, m.distance);
        if (amount <= 0.0f) continue;
        info.amount = amount;
        HitResolver::SendDamage(*m.key, amount, info);
        ++result.messagesSent;
    }
    for (engine::Rigidbody* body : bodies) {
        body->AddExplosionForce(settings.force, centre, settings.radius, settings.upwardsModifier,
                                engine::ForceMode::Impulse);
        ++result.bodiesPushed;
    }
    engine::TraceLog::Event("explosion", {{"x", centre.x},
                                          {"y", centre.y},
                                          {"z", centre.z},
                                          {"receivers", result.receiversHit},
                                          {"messages", result.messagesSent}});
    return result;
}

} // namespace kits
