#pragma once
// An enemy attack helicopter of a mission level. After its alert delay it flies
// towards the player on its own, holding a height band of 50 to 70 above them and
// facing them; within 80 it opens fire with all of its launchers every fireDelay
// seconds (and stops beyond 85); within 50 it hovers. The hit that takes its health
// to 0 or below leaves the wreck and the explosion, whose bodies are thrown by an
// impulse away from the attacker, counts one kill with the wave manager and removes
// the helicopter. Later hits are ignored.
#include <vector>

#include <glm/glm.hpp>

#include "engine/content/TemplateRef.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class AudioSource;
class GameObject;
class Image;
} // namespace engine

namespace kits {
class SplineMove;
}

namespace game {

class WS_WeaponLauncher;
class _LevelManager;

class HeliController : public engine::Component {
public:
    // --- Content ---------------------------------------------------------------------
    engine::TemplateRef Explosion;           // may be empty
    engine::TemplateRef DeadVahicle;         // the wreck (may be empty)
    engine::Handle<engine::Image> HealthBar;  // fill = health / total after each hit (may be empty)
    float speed = 0.1f;                       // share of the remaining distance covered per second
    float enemyHealth = 100.0f;
    std::vector<engine::Handle<WS_WeaponLauncher>> WeaponLauncher;  // all fire together
    float AlertDelay = 2.0f;
    float fireDelay = 2.0f;
    engine::Handle<engine::GameObject> Target;        // the controller's player, else the "Player" object
    engine::Handle<engine::GameObject> GunTransform;
    engine::Handle<_LevelManager> ref_LevelManager;   // the controller's level manager when not set

    // --- State (readable by name) ------------------------------------------------------
    float TotalHealth = 0.0f;
    bool StartShooting = false;
    glm::vec3 resultVector{0.0f};
    float magnitude = 0.0f;
    float TimeToFire = 0.0f;
    bool isDead = false;
    glm::vec3 attackPos{0.0f};
    engine::Handle<engine::GameObject> tempDeadBody;

    void Start() override;
    void Update() override;

    // A hit: the attack direction is not used; the attacker's position sets where the
    // wreck's pieces are thrown.
    void ApplyDamage(float damage, const glm::vec3& attackDir, const glm::vec3& attackerPos);
    // "ApplyDamage" by name or message (one number): no direction, the main camera as the attacker.
    void ApplyDamageByMessage(float damage);
    void VahicleReachedToPointOfFire();
    void RotateTowardTarget();
    // Flying towards the target: one approach step of this frame.
    void GetToPlayerPos();

    int VolleysFired() const { return volleysFired_; }

    static void Reflect(engine::TypeBuilder<HeliController>& t);

private:
    void Die();
    // The in-game controller's level manager when none is set (also for a hit that
    // comes before the first frame, so that kill counts too).
    _LevelManager* LevelManager();
    // Every rigid body of `root` and its children gets 2 x (up - attackPos).
    void ThrowPieces(engine::GameObject& root) const;

    engine::Handle<kits::SplineMove> mover_;
    engine::Handle<engine::AudioSource> audio_;
    int volleysFired_ = 0;
    bool wasShooting_ = false;  // for the trace: when it opens and holds fire
};

} // namespace game
