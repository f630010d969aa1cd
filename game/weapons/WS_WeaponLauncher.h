#pragma once
// A weapon mount. Shoot() fires NumBullet pooled copies of the Missile template from
// the muzzle points in turn, limited by FireRate (two shots are more than
// 2 x FireRate apart) and by the ammunition counter. While OnActive the launcher
// aims by ray (AimPoint, AimObject), locks on to TargetTag objects for homing
// projectiles (Seeker), spins its TorqueObject, reloads when empty and draws its
// crosshair and lock-on markers. A launcher with a fire rate of 0 or below never fires.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/content/TemplateRef.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "game/weapons/WeaponBase.h"

namespace engine {
class AudioClip;
class AudioSource;
class Camera;
class GameObject;
class Sprite;
class Transform;
} // namespace engine

namespace game {

class WS_WeaponLauncher : public WeaponBase {
public:
    // --- Content -----------------------------------------------------------------
    bool OnActive = false;
    bool OnScreenAiming = false;
    std::vector<engine::Handle<engine::GameObject>> MissileOuter;  // muzzle points, used in turn
    engine::TemplateRef Missile;                                   // the projectile (may be empty)
    bool isMissile = false;
    int damage = 50;
    float FireRate = 0.1f;
    float Spread = 1.0f;
    float ForceShoot = 8000.0f;
    int NumBullet = 1;
    int Ammo = 10;
    int AmmoMax = 10;
    bool InfinityAmmo = false;
    float ReloadTime = 1.0f;
    bool ShowHUD = true;
    int MaxAimRange = 10000;
    bool ShowCrosshair = false;
    const engine::Sprite* CrosshairTexture = nullptr;
    const engine::Sprite* TargetLockOnTexture = nullptr;
    const engine::Sprite* TargetLockedTexture = nullptr;
    float DistanceLock = 200.0f;
    float TimeToLock = 2.0f;
    float AimDirection = 0.8f;
    bool Seeker = false;
    engine::TemplateRef Muzzle;
    float MuzzleLifeTime = 2.0f;
    std::vector<const engine::AudioClip*> SoundGun;
    const engine::AudioClip* SoundReloading = nullptr;
    const engine::AudioClip* SoundReloaded = nullptr;

    // --- State (readable by name) ---------------------------------------------------
    float timetolockcount = 0.0f;
    float nextFireTime = 0.0f;
    engine::Handle<engine::GameObject> target;  // the current lock
    glm::vec3 torqueTemp{0.0f};
    float reloadTimeTemp = 0.0f;
    engine::Handle<engine::AudioSource> audioSource;
    bool Reloading = false;
    float ReloadingProcess = 0.0f;
    glm::vec3 AimPoint{0.0f};
    engine::Handle<engine::GameObject> AimObject;
    engine::Handle<engine::Camera> CurrentCamera;
    glm::vec3 crosshairPos{0.0f};
    int currentOuter = 0;

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnGUI() override;

    void Shoot();
    void Unlock();

    // Shots fired and projectiles spawned since creation (read by tests and the trace).
    int ShotsFired() const { return shotsFired_; }
    int ProjectilesSpawned() const { return projectilesSpawned_; }
    // The direction of the last projectile before normalisation (forward + spread / 100).
    const glm::vec3& LastShotDirection() const { return lastDirection_; }
    // Index of the muzzle point the last shot came from (-1 without muzzle points).
    int LastOuter() const { return lastOuter_; }
    // The label drawn next to a locked target: name, a space, whole distance, "m.".
    std::string LockLabel(const engine::GameObject& t) const;
    void WriteLockLabel(const engine::GameObject& t, std::string& out) const;

    static void Reflect(engine::TypeBuilder<WS_WeaponLauncher>& t);

private:
    void Acquire();
    void CheckLock();
    void Reload();
    void DrawMarker(engine::GameObject& t, bool locked);
    void DrawCrosshair();
    engine::Camera* Cam() const;

    std::vector<engine::GameObject*> found_;  // reused tag-index results
    std::string missileTag_;                  // tag of the projectile template
    bool warnedFireRate_ = false;
    std::string label_;  // the locked label, rebuilt in place each GUI pass
    int shotsFired_ = 0;
    int projectilesSpawned_ = 0;
    int lastOuter_ = -1;
    glm::vec3 lastDirection_{0.0f, 0.0f, 1.0f};
};

} // namespace game
