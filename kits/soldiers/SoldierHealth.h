#pragma once
// A soldier's hit points. Hits arrive as kit damage (directly or through the hit
// zones of the body, which scale them); hits from the soldier's own team are
// ignored. Reaching 0 kills the soldier exactly once, however many hits land in the
// same frame: its AI, navigation agent and colliders stop, the death sound plays,
// the body falls (the Animator trigger `deathTrigger`, or tipped over when there is
// no Animator), the trace gets "soldier_death", and the game's OnSoldierDied hook is
// called. A dead soldier that is enabled again (a pooled body handed out anew)
// comes back at full health.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "kits/combat/DamageInfo.h"

namespace engine {
class AudioClip;
class Collider;
} // namespace engine

namespace kits {

class AISoldier;

class SoldierHealth : public engine::Component, public DamageReceiver {
public:
    float maxHitPoints = 100.0f;
    const engine::AudioClip* deathSound = nullptr;
    std::string deathTrigger = "Die";
    float corpseTime = 0.0f;  // seconds a body stays before it goes (back to its pool); 0 keeps it
    float fallAngle = 90.0f;  // degrees a body without a death animation tips over backwards
    float fallLift = 0.3f;    // metres it is lifted so that it lies on the floor

    void Awake() override;
    void OnEnable() override;

    void TakeDamage(const DamageInfo& damage) override;
    bool IsDead() const override { return dead_; }
    // The "ApplyDamage" message: a hit with no attacker.
    void ApplyDamage(float amount);
    // Brings the soldier back at full health with its AI, agent and colliders on.
    void Revive();

    float hitPoints() const { return hitPoints_; }
    // Sets the hit points of a living soldier (at most maxHitPoints; 0 or less kills it).
    void SetHitPoints(float points);

    static void Reflect(engine::TypeBuilder<SoldierHealth>& t);

private:
    void Die(const DamageInfo& damage);
    void TipOver();
    engine::Routine RemoveBodyLater(float seconds);
    AISoldier* Soldier() const;

    float hitPoints_ = 100.0f;
    bool dead_ = false;
    bool tipped_ = false;
    glm::vec3 standPosition_{0.0f};
    glm::quat standRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 fallenPosition_{0.0f};
    glm::quat fallenRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<engine::Handle<engine::Collider>> disabledColliders_;
    std::vector<engine::Collider*> colliderScratch_;  // kept between deaths of a pooled body
};

} // namespace kits
