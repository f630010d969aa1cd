#pragma once
// An armed enemy ground vehicle of a mission level. After its alert delay it sets off
// along the path of its own path mover and offers the player the rocket launcher;
// once the path's firing-point event calls VahicleReachedToPointOfFire it turns its
// gun towards the player and fires its launcher every fireDelay seconds. Hits show a
// floating health bar on the HUD for 1.5 s; the hit that takes the health to 0 or
// below leaves the wreck and the explosion, counts one kill with the level's wave
// manager and removes the vehicle. Later hits are ignored, so it dies once.
#include <glm/glm.hpp>

#include "engine/content/TemplateRef.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "game/enemies/FloatingHealthBar.h"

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

class Enemy_VahicleController : public engine::Component {
public:
    // --- Content ---------------------------------------------------------------------
    engine::TemplateRef Explosion;       // created where the vehicle is destroyed (may be empty)
    engine::TemplateRef DeadVahicle;     // the wreck (may be empty)
    engine::TemplateRef EnemyHealthObj;  // the floating bar; its first child carries the fill image
    float enemyHealth = 100.0f;
    engine::Handle<WS_WeaponLauncher> WeaponLauncher;
    float AlertDelay = 2.0f;                    // seconds of game time before it sets off
    float fireDelay = 2.0f;                     // seconds between shots
    engine::Handle<engine::GameObject> Target;  // what the gun aims at; the "Player" object when not set
    engine::Handle<engine::GameObject> GunTransform;
    engine::Handle<_LevelManager> ref_LevelManager;  // looked up in the scene when not set
    glm::vec3 localOffset{0.0f, 3.0f, 0.0f};         // where the bar floats, in the vehicle's coordinates
    glm::vec3 screenOffset{0.0f};                    // added to the bar's place on the HUD

    // --- State (readable by name) ------------------------------------------------------
    engine::Handle<engine::GameObject> HealthBarPanel;  // the bar instance
    engine::Handle<engine::Image> HealthBar;            // its fill image
    float TotalHealth = 0.0f;
    bool StartShooting = false;
    float TimeToFire = 0.0f;
    bool displayHealth = false;
    bool isDead = false;
    float disalbeHealth = 1.5f;

    void Start() override;
    void Update() override;

    // --- Operations (callable by name) -----------------------------------------------------
    void ApplyDamage(float damage);
    // Bound to the path mover's event at the firing waypoint.
    void VahicleReachedToPointOfFire();
    // One step of the gun towards the target.
    void RotateTowardTarget();

    // The shots fired so far (for tests and the trace).
    int ShotsFired() const { return shotsFired_; }

    static void Reflect(engine::TypeBuilder<Enemy_VahicleController>& t);

private:
    engine::Routine SetOff();
    void Die();
    // The wave manager, looked up in the scene when not set (also by a hit that comes
    // before the first frame, so that kill counts too).
    _LevelManager* LevelManager();

    engine::Handle<kits::SplineMove> mover_;
    engine::Handle<engine::AudioSource> audio_;
    FloatingHealthBar bar_;
    int shotsFired_ = 0;
};

} // namespace game
