/*
 * Keeps the player's health, aim state and contacts, each on its own path. Damage enters through
 * TakeDamage, is offered to the game's hook and, if not handled there, goes to LoseHitPoints,
 * which may end in ReportDeath. Update refreshes the read-out and casts the aim ray once a frame,
 * while FixedUpdate rebuilds the contact list and compares it with the previous one to call the
 * begin, stay and end hooks. The hooks are fetched anew for each event and may call back into the
 * player, so state is written before they run.
 */
#include "kits/fps/FPSPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/app/TraceLog.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/Camera.h"
#include "engine/physics/components/CharacterController.h"
#include "engine/physics/components/Physics.h"
#include "engine/ui/Text.h"
#include "kits/combat/HitZone.h"
#include "kits/fps/FpsHooks.h"

namespace kits {

void FPSPlayer::Reflect(engine::TypeBuilder<FPSPlayer>& t) {
    t.Field("hitPoints", &FPSPlayer::hitPoints)
        .Field("maxHitPoints", &FPSPlayer::maxHitPoints)
        .Field("armourPoints", &FPSPlayer::armourPoints)
        .Field("restarting", &FPSPlayer::restarting)
        .Field("healthText", &FPSPlayer::healthText)
        .Field("healthTextShadow", &FPSPlayer::healthTextShadow)
        .Field("viewCamera", &FPSPlayer::viewCamera)
        .Field("aimRange", &FPSPlayer::aimRange)
        .Field("aimTargetTags", &FPSPlayer::aimTargetTags)
        .Field("targetCrosshairColor", &FPSPlayer::targetCrosshairColor)
        .Field("crosshairColorIdle", &FPSPlayer::crosshairColorIdle)
        .Field("contactMargin", &FPSPlayer::contactMargin)
        .Method("ApplyDamage", &FPSPlayer::ApplyDamageMessage)
        .Method("SetHitPoints", &FPSPlayer::SetHitPoints)
        .Method("UpdateHealthDisplay", &FPSPlayer::UpdateHealthDisplay);
}

// --- Damage -----------------------------------------------------------------------

void FPSPlayer::TakeDamage(const DamageInfo& damage) {
    // NaN and infinite amounts are dropped here, before the hook or the hit points can see them.
    if (!std::isfinite(damage.amount)) return;
    // The game's rules come first; a handled hit is entirely the game's business.
    if (const auto hooks = FpsHooks::Current(); hooks->onPlayerHit && hooks->onPlayerHit(*this, damage)) {
        UpdateHealthDisplay();
        return;
    }
    LoseHitPoints(damage);
}

void FPSPlayer::ApplyDamage(float amount, engine::GameObject* attacker, DamageKind kind) {
    DamageInfo info;
    info.amount = amount;
    info.attacker = attacker;
    info.kind = kind;
    info.point = transform().position();
    TakeDamage(info);
}

void FPSPlayer::ApplyDamageMessage(float amount) { ApplyDamage(amount, nullptr, DamageKind::Other); }

// A hit of 9.5 on 10 points leaves 0.5, which is already dead because IsDead draws the line at 1.
// A negative amount counts as 0, so it cannot heal.
void FPSPlayer::LoseHitPoints(const DamageInfo& damage) {
    if (IsDead()) return;  // a body that is down takes no more hits this life
    // The player is alive at this point, even if the game revived him by writing hitPoints
    // directly, so the next death has to be reported again.
    deathReported_ = false;
    hitPoints = std::max(0.0f, hitPoints - std::max(0.0f, damage.amount));
    UpdateHealthDisplay();
    if (IsDead()) ReportDeath(damage);
}

void FPSPlayer::ReportDeath(const DamageInfo& damage) {
    if (deathReported_) return;
    // Set before the hook runs, so a hook that leads back here does not report the same death
    // twice.
    deathReported_ = true;
    engine::TraceLog::Event(
        "player_death", {{"name", gameObject().name()}, {"killer", damage.killerName}});
    if (const auto hooks = FpsHooks::Current(); hooks->onPlayerDied) hooks->onPlayerDied(*this, damage);
}

// Points are kept at 0 or more but are not limited to maxHitPoints. Reaching 1 or more opens a new
// life for the death report; going below 1 this way reports no death.
void FPSPlayer::SetHitPoints(float points) {
    if (!std::isfinite(points)) return;
    hitPoints = std::max(0.0f, points);
    if (!IsDead()) deathReported_ = false;
    UpdateHealthDisplay();
}

int FPSPlayer::healthDisplayValue() const { return static_cast<int>(std::lrint(std::max(0.0f, hitPoints))); }

void FPSPlayer::UpdateHealthDisplay() {
    // Remembered so that Update rewrites the texts only when the rounded number changes: going
    // from 73.2 to 72.6 shows 73 both times.
    shownHealth_ = healthDisplayValue();
    const std::string text = std::to_string(shownHealth_);
    if (engine::Text* t = healthText.get()) t->SetText(text);
    if (engine::Text* t = healthTextShadow.get()) t->SetText(text);
}

// --- Aim --------------------------------------------------------------------------

engine::Camera* FPSPlayer::AimCamera() const {
    if (engine::Camera* c = viewCamera.get()) return c;
    return gameObject().GetComponentInChildren<engine::Camera>();
}

void FPSPlayer::UpdateAim() {
    bool onTarget = false;
    engine::Camera* cam = AimCamera();
    if (cam && !IsDead() && !restarting) {
        const engine::Transform& view = cam->transform();
        auto hit = engine::Physics::Raycast(view.position(), view.forward(), aimRange,
                                            engine::Physics::DefaultRaycastLayers, false);
        // Only the first thing the ray meets counts, so a wall or the player's own collider in
        // front hides a target behind it.
        if (hit && hit->collider && !IsOwnCollider(*hit->collider)) {
            engine::GameObject& target = hit->gameObject();
            onTarget = target.GetComponent<HitZone>() != nullptr ||
                       std::find(aimTargetTags.begin(), aimTargetTags.end(), target.tag()) != aimTargetTags.end();
        }
    }
    // The hook hears of changes only. Dying or restarting while on a target counts as one, since
    // onTarget then stays false.
    if (onTarget == aimingAtTarget_) return;
    aimingAtTarget_ = onTarget;
    if (const auto hooks = FpsHooks::Current(); hooks->onAimTargetChanged) hooks->onAimTargetChanged(*this, onTarget);
}

// --- Contacts ---------------------------------------------------------------------

bool FPSPlayer::IsOwnCollider(const engine::Collider& collider) const {
    for (const engine::Transform* t = &collider.transform(); t; t = t->parent())
        if (&t->gameObject() == &gameObject()) return true;
    return false;
}

std::vector<engine::GameObject*> FPSPlayer::Contacts() const {
    std::vector<engine::GameObject*> out;
    for (const auto& h : contacts_)
        if (engine::GameObject* o = h.get()) out.push_back(o);
    return out;
}

// Rebuilds the contact list and reports the differences. Without a CharacterController it assumes
// a body of radius 0.5 and height 2 around the object's position.
void FPSPlayer::RefreshContacts() {
    // The body's capsule, grown by the margin, as a row of spheres along its axis.
    glm::vec3 centre = transform().position();
    float radius = 0.5f, height = 2.0f;
    if (auto* cc = GetComponent<engine::CharacterController>()) {
        // The absolute value keeps the sizes positive under a mirrored scale. The wider of x and z
        // sets the radius, and the height is never less than the two round ends together.
        const glm::vec3 s = glm::abs(transform().lossyScale());
        centre = transform().TransformPoint(cc->center());
        radius = cc->radius() * std::max(s.x, s.z);
        height = std::max(cc->height() * s.y, 2.0f * radius);
        radius += cc->skinWidth();
    }
    const float reach = radius + std::max(0.0f, contactMargin);
    // Distance from the centre to the outermost sphere centres; 0 when the body is no taller than
    // a ball.
    const float half = std::max(0.0f, height * 0.5f - radius);
    const glm::vec3 up = transform().up();
    // Neighbouring centres lie at most about one radius apart, so the row has no gaps. Radius 0.5
    // and height 2 give half 0.5 and three spheres, at -0.5, 0 and 0.5. The minimum of two keeps
    // the division by spheres - 1 below valid.
    const int spheres = std::max(2, static_cast<int>(std::ceil(2.0f * half / std::max(radius, 0.05f))) + 1);

    nextContacts_.clear();
    for (int i = 0; i < spheres; ++i) {
        const float along = -half + 2.0f * half * static_cast<float>(i) / static_cast<float>(spheres - 1);
        engine::Physics::OverlapSphere(centre + up * along, reach, overlap_);
        for (engine::Collider* c : overlap_) {
            if (!c || IsOwnCollider(*c)) continue;
            engine::Handle<engine::GameObject> h(&c->gameObject());
            // An object met by several spheres, or through several of its colliders, is one
            // contact.
            if (std::find(nextContacts_.begin(), nextContacts_.end(), h) == nextContacts_.end())
                nextContacts_.push_back(h);
        }
    }
    std::swap(contacts_, nextContacts_);  // nextContacts_ now holds the previous step's

    // Hooks may disable the body or destroy objects: re-check sizes and handles on
    // every call. Ends go first, so a game that hides something on any end sees the
    // step's new contacts after.
    const auto hooks = FpsHooks::Current();
    for (size_t i = 0; i < nextContacts_.size(); ++i) {
        // A copy, not a reference, because a hook may change the list while it runs. An object
        // that is already gone gives a null handle and gets no end call.
        const auto old = nextContacts_[i];
        if (std::find(contacts_.begin(), contacts_.end(), old) != contacts_.end()) continue;
        if (engine::GameObject* o = old.get(); o && hooks->onContactEnd) hooks->onContactEnd(*this, *o);
    }
    for (size_t i = 0; i < contacts_.size(); ++i) {
        const auto now = contacts_[i];
        // New means absent from the previous step's list, so an object gets either begin or stay
        // in a step, not both.
        const bool isNew = std::find(nextContacts_.begin(), nextContacts_.end(), now) == nextContacts_.end();
        const auto& hook = isNew ? hooks->onContactBegin : hooks->onContactStay;
        if (engine::GameObject* o = now.get(); o && hook) hook(*this, *o);
    }
}

// --- Frame --------------------------------------------------------------------------

void FPSPlayer::Start() { UpdateHealthDisplay(); }

void FPSPlayer::Update() {
    if (healthDisplayValue() != shownHealth_) UpdateHealthDisplay();  // the game may write hitPoints itself
    UpdateAim();
}

void FPSPlayer::FixedUpdate() { RefreshContacts(); }

void FPSPlayer::OnDisable() {
    // A hidden body touches nothing. Its contacts are dropped without calls: this
    // also runs while a scene is torn down, when the game's side may be gone.
    contacts_.clear();
    // Cleared without calling the aim hook as well. If the player is enabled again while facing a
    // target, UpdateAim sees a change and reports it; objects still touched likewise begin anew,
    // since contacts_ is empty.
    aimingAtTarget_ = false;
}

} // namespace kits
