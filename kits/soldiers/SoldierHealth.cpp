/*
 * Carries a soldier from full health through death and back. Hits and direct changes of the hit
 * points end in one death routine, guarded by a flag that also turns away later hits. Death
 * records what it changes, namely the colliders it switched off and the pose before and after
 * tipping over, and revival uses those records to undo it. The game's hooks run in the middle of
 * this and may act on the soldier, so the flag is set early and checked again after the damage
 * hook.
 */
#include "kits/soldiers/SoldierHealth.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/app/TraceLog.h"
#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/components/Collider.h"
#include "kits/pool/PoolManager.h"
#include "kits/soldiers/AISoldier.h"
#include "kits/soldiers/SoldierHooks.h"

namespace kits {

void SoldierHealth::Awake() {
    // Written as a negation so that NaN is caught along with zero and negative values.
    if (!(maxHitPoints > 0.0f)) {
        engine::Debug::LogError("SoldierHealth on \"" + gameObject().name() + "\": maxHitPoints must be above 0, not " +
                                std::to_string(maxHitPoints) + "; 100 is used");
        maxHitPoints = 100.0f;
    }
    hitPoints_ = maxHitPoints;
}

// A living soldier that is switched off and on again keeps its remaining hit points.
void SoldierHealth::OnEnable() {
    if (dead_) Revive();
}

AISoldier* SoldierHealth::Soldier() const { return GetComponent<AISoldier>(); }

// Ends in the same death as a hit, but without the damage hook or the team check.
void SoldierHealth::SetHitPoints(float points) {
    if (dead_) return;
    hitPoints_ = std::min(points, maxHitPoints);
    if (hitPoints_ <= 0.0f) {
        DamageInfo none;
        Die(none);
    }
}

void SoldierHealth::ApplyDamage(float amount) {
    DamageInfo damage;
    damage.amount = amount;
    damage.kind = DamageKind::Other;
    TakeDamage(damage);
}

void SoldierHealth::TakeDamage(const DamageInfo& damage) {
    // Zero, negative and NaN amounts stop here, so a hit can't heal.
    if (dead_ || !(damage.amount > 0.0f)) return;
    AISoldier* soldier = Soldier();
    // No friendly fire: a hit from anything on the soldier's own side does nothing.
    if (soldier) {
        if (const engine::GameObject* attacker = damage.attacker.get())
            if (AISoldier::TeamOf(*attacker) == soldier->team) return;
    }
    // May go below 0: with 20 left, a hit of 50 gives -30, which the hook is told and death keeps.
    hitPoints_ -= damage.amount;
    // The hook may destroy this component, so the handle is tested before a member is read again.
    const engine::Handle<SoldierHealth> self(this);
    if (const SoldierHooks& hooks = SoldierHooks::Current(); hooks.OnSoldierDamaged)
        hooks.OnSoldierDamaged(gameObject(), hitPoints_, maxHitPoints);
    if (!self || dead_) return;  // the hook may have dealt with the soldier already
    if (hitPoints_ <= 0.0f) {
        Die(damage);
        return;
    }
    if (soldier) soldier->OnDamaged(damage);
}

void SoldierHealth::Die(const DamageInfo& damage) {
    if (dead_) return;
    // Set before anything else is called, so damage dealt from OnDied or the hook can't start a
    // second death.
    dead_ = true;
    hitPoints_ = std::min(hitPoints_, 0.0f);
    engine::GameObject& body = gameObject();
    AISoldier* soldier = Soldier();
    const int team = soldier ? soldier->team : -1;
    const bool special = soldier && soldier->isSpecialEnemy;
    if (soldier) soldier->OnDied();

    colliderScratch_.clear();
    body.GetComponentsInChildren(colliderScratch_);
    for (engine::Collider* c : colliderScratch_) {
        // Colliders that were already off stay out of the list, or Revive would switch them on.
        if (!c->enabled()) continue;
        c->SetEnabled(false);
        disabledColliders_.emplace_back(c);
    }

    if (deathSound) {
        if (auto* source = GetComponent<engine::AudioSource>()) source->PlayOneShot(deathSound);
        else engine::AudioSource::PlayClipAtPoint(deathSound, transform().position());
    }
    if (auto* animator = body.GetComponentInChildren<engine::Animator>()) animator->SetTrigger(deathTrigger);
    else TipOver();

    if (engine::TraceLog::IsOn()) engine::TraceLog::Event("soldier_death", {{"name", body.name()}, {"team", team}});
    if (corpseTime > 0.0f) StartCoroutine(RemoveBodyLater(corpseTime));

    const std::string& killer = damage.killerName;
    // Comes last because the hook may remove the body; neither caller of Die touches the soldier
    // afterwards.
    if (const SoldierHooks& hooks = SoldierHooks::Current(); hooks.OnSoldierDied)
        hooks.OnSoldierDied(body, special, killer);
}

void SoldierHealth::TipOver() {
    engine::Transform& t = transform();
    standPosition_ = t.localPosition();
    standRotation_ = t.localRotation();
    tipped_ = true;
    // Falls backwards about the feet, lifted a little so the body lies on the floor.
    const glm::quat fall = glm::angleAxis(glm::radians(-fallAngle), t.right());
    t.SetRotation(fall * t.rotation());
    t.SetPosition(t.position() + glm::vec3(0.0f, fallLift, 0.0f));
    // Read back in local space after both moves, so Revive can compare exactly and a moving parent
    // doesn't count as a respawn.
    fallenPosition_ = t.localPosition();
    fallenRotation_ = t.localRotation();
}

engine::Routine SoldierHealth::RemoveBodyLater(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    engine::GameObject& body = gameObject();
    if (PoolManager* pool = PoolManager::Instance(); pool && pool->IsSpawned(&body)) pool->Despawn(&body);
    else engine::Destroy(&body);
}

void SoldierHealth::Revive() {
    if (!dead_) {
        hitPoints_ = maxHitPoints;
        return;
    }
    dead_ = false;
    hitPoints_ = maxHitPoints;
    if (tipped_) {
        // Stand up where it fell, unless it was put somewhere else (a respawn) meanwhile.
        engine::Transform& t = transform();
        if (t.localPosition() == fallenPosition_ && t.localRotation() == fallenRotation_) {
            t.SetLocalRotation(standRotation_);
            t.SetLocalPosition(standPosition_);
        }
        tipped_ = false;
    }
    // A collider destroyed since the death leaves an empty handle, which is skipped.
    for (const auto& c : disabledColliders_)
        if (c) c->SetEnabled(true);
    disabledColliders_.clear();
    // A death trigger not yet used up could otherwise play the fall on the revived soldier.
    if (auto* animator = gameObject().GetComponentInChildren<engine::Animator>()) animator->ResetTrigger(deathTrigger);
    if (AISoldier* soldier = Soldier()) soldier->OnRevived();
}

void SoldierHealth::Reflect(engine::TypeBuilder<SoldierHealth>& t) {
    t.Field("maxHitPoints", &SoldierHealth::maxHitPoints)
        .Field("deathSound", &SoldierHealth::deathSound)
        .Field("deathTrigger", &SoldierHealth::deathTrigger)
        .Field("corpseTime", &SoldierHealth::corpseTime)
        .Field("fallAngle", &SoldierHealth::fallAngle)
        .Field("fallLift", &SoldierHealth::fallLift)
        .Method("ApplyDamage", &SoldierHealth::ApplyDamage)
        .Method("Revive", &SoldierHealth::Revive);
}

} // namespace kits
