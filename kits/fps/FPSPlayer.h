#pragma once
// The player's body: hit points, armour points for the game's rules, the health
// read-out, the aim state under the crosshair and the body's contacts with other
// objects. Damage reaches it as a DamageReceiver (soldiers' bullets, explosions) or
// through ApplyDamage. The game's hooks (FpsHooks) decide what a hit does; without
// one the kit lowers the hit points and reports the death once per life.
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "kits/combat/DamageInfo.h"

namespace engine {
class Camera;
class Collider;
class GameObject;
class Text;
} // namespace engine

namespace kits {

class FPSPlayer : public engine::Component, public DamageReceiver {
public:
    float hitPoints = 100.0f;
    float maxHitPoints = 100.0f;
    float armourPoints = 0.0f;   // the game fills it when armour is worn and spends it in its hook
    bool restarting = false;     // the game is bringing the player back; input is ignored
    // Health read-out and its shadow (both optional); they show hitPoints rounded.
    engine::Handle<engine::Text> healthText;
    engine::Handle<engine::Text> healthTextShadow;
    // The view the aim ray leaves from; the first camera below the body when not set.
    engine::Handle<engine::Camera> viewCamera;
    float aimRange = 300.0f;
    std::vector<std::string> aimTargetTags{"Flesh", "HitBox", "Metal"};
    engine::Color targetCrosshairColor = engine::Color::Red();
    engine::Color crosshairColorIdle = engine::Color::White();
    float contactMargin = 0.1f;  // how close another collider must come to count as touching

    // --- Damage -------------------------------------------------------------------
    void TakeDamage(const DamageInfo& damage) override;
    bool IsDead() const override { return hitPoints < 1.0f; }
    void ApplyDamage(float amount, engine::GameObject* attacker, DamageKind kind = DamageKind::Bullet);
    // The "ApplyDamage" message (one number), for senders that only know method names.
    void ApplyDamageMessage(float amount);
    // The kit's own rule: lower the hit points (not below 0) and report the death once.
    // The game's hook may call it for hits it wants handled the plain way.
    void LoseHitPoints(const DamageInfo& damage);
    // Sets the hit points (a respawn writes 100) and refreshes the read-out.
    void SetHitPoints(float points);
    // Writes the rounded hit points into both read-outs now.
    void UpdateHealthDisplay();
    int healthDisplayValue() const;

    // --- Aim ----------------------------------------------------------------------
    bool aimingAtTarget() const { return aimingAtTarget_; }
    engine::Color crosshairColor() const { return aimingAtTarget_ ? targetCrosshairColor : crosshairColorIdle; }
    // The aim camera (viewCamera, else the first camera below the body), or null.
    engine::Camera* AimCamera() const;
    // Casts the aim ray now and updates the aim state (also done every frame).
    void UpdateAim();

    // --- Contacts -----------------------------------------------------------------
    // Objects the body touched at the last physics step.
    std::vector<engine::GameObject*> Contacts() const;
    // Whether the collider belongs to the player's own hierarchy.
    bool IsOwnCollider(const engine::Collider& collider) const;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<FPSPlayer>& t);

private:
    void ReportDeath(const DamageInfo& damage);
    void RefreshContacts();

    bool deathReported_ = false;
    bool aimingAtTarget_ = false;
    int shownHealth_ = -1;
    std::vector<engine::Handle<engine::GameObject>> contacts_;
    std::vector<engine::Handle<engine::GameObject>> nextContacts_;
    std::vector<engine::Collider*> overlap_;
};

} // namespace kits
