/*
 * Runs an enemy vehicle from waiting to wreck. Start stores the full health, launches the SetOff
 * coroutine and builds the bar; SetOff waits out the alert delay and starts the path mover.
 * VahicleReachedToPointOfFire then sets StartShooting, which makes Update aim and fire.
 * ApplyDamage lowers enemyHealth and shows the bar, and Die shuts down movement, bar and shooting
 * before it reports the kill, spawns the remains and destroys the object.
 */
#include "game/enemies/Enemy_VahicleController.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/TraceLog.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "game/campaign/InGameController.h"
#include "game/campaign/_LevelManager.h"
#include "game/enemies/VehicleAim.h"
#include "game/weapons/WS_WeaponLauncher.h"
#include "game/weapons/WeaponPool.h"
#include "kits/paths/SplineMove.h"

namespace game {

void Enemy_VahicleController::Reflect(engine::TypeBuilder<Enemy_VahicleController>& t) {
    t.Field("Explosion", &Enemy_VahicleController::Explosion)
        .Field("DeadVahicle", &Enemy_VahicleController::DeadVahicle)
        .Field("EnemyHealthObj", &Enemy_VahicleController::EnemyHealthObj)
        .Field("HealthBarPanel", &Enemy_VahicleController::HealthBarPanel)
        .Field("HealthBar", &Enemy_VahicleController::HealthBar)
        .Field("enemyHealth", &Enemy_VahicleController::enemyHealth)
        .Field("TotalHealth", &Enemy_VahicleController::TotalHealth)
        .Field("WeaponLauncher", &Enemy_VahicleController::WeaponLauncher)
        .Field("StartShooting", &Enemy_VahicleController::StartShooting)
        .Field("AlertDelay", &Enemy_VahicleController::AlertDelay)
        .Field("fireDelay", &Enemy_VahicleController::fireDelay)
        .Field("Target", &Enemy_VahicleController::Target)
        .Field("GunTransform", &Enemy_VahicleController::GunTransform)
        .Field("ref_LevelManager", &Enemy_VahicleController::ref_LevelManager)
        .Field("TimeToFire", &Enemy_VahicleController::TimeToFire)
        .Field("displayHealth", &Enemy_VahicleController::displayHealth)
        .Field("isDead", &Enemy_VahicleController::isDead)
        .Field("disalbeHealth", &Enemy_VahicleController::disalbeHealth)
        .Field("localOffset", &Enemy_VahicleController::localOffset)
        .Field("screenOffset", &Enemy_VahicleController::screenOffset)
        .Method("ApplyDamage", &Enemy_VahicleController::ApplyDamage)
        .Method("VahicleReachedToPointOfFire", &Enemy_VahicleController::VahicleReachedToPointOfFire)
        .Method("RotateTowardTarget", &Enemy_VahicleController::RotateTowardTarget)
        .Method("ShotsFired", &Enemy_VahicleController::ShotsFired);
}

void Enemy_VahicleController::Start() {
    mover_ = gameObject().GetComponent<kits::SplineMove>();
    audio_ = gameObject().GetComponent<engine::AudioSource>();
    if (!Target) Target = engine::GameObject::FindWithTag("Player");
    LevelManager();
    // The health at the first frame becomes the bar's full mark, so it must be set before Start
    // runs.
    TotalHealth = enemyHealth;
    StartCoroutine(SetOff());
    // The coroutine above doesn't depend on the bar: without a template the vehicle still moves
    // and fights, and the two handles stay empty.
    if (bar_.Create(EnemyHealthObj.tmpl)) {
        HealthBarPanel = bar_.panelHandle();
        HealthBar = bar_.fillHandle();
    }
}

engine::Routine Enemy_VahicleController::SetOff() {
    co_await engine::WaitForSeconds(AlertDelay);
    // The mover is fetched after the wait, through its handle, because it may have gone in the
    // meantime; a vehicle without one stays where it is but still offers the launcher button.
    if (kits::SplineMove* mover = mover_.get()) mover->StartMove();
    if (InGameController* controller = InGameController::Instance()) controller->ShowRPGButton(true);
    engine::TraceLog::Event("vehicle_set_off", {{"name", gameObject().name()}});
}

void Enemy_VahicleController::Update() {
    const float dt = engine::Time::deltaTime();
    if (!isDead && StartShooting && enemyHealth > 0.0f) {
        RotateTowardTarget();
        TimeToFire += dt;
        // The test is strict and the remainder is dropped. With fireDelay 2 and frames of 0.5 s,
        // the fourth frame reaches exactly 2.0 and does not fire; the fifth reaches 2.5, fires and
        // restarts from 0.
        if (TimeToFire > fireDelay) {
            TimeToFire = 0.0f;
            if (WS_WeaponLauncher* launcher = WeaponLauncher.get()) launcher->Shoot();
            ++shotsFired_;
        }
    }
    // Outside the shooting test, so a vehicle hit while still driving shows its bar too. Tick
    // lowers disalbeHealth by reference and returns false once the time is up, which ends these
    // calls until the next hit.
    if (displayHealth) displayHealth = bar_.Tick(disalbeHealth, dt, transform(), localOffset, screenOffset);
}

_LevelManager* Enemy_VahicleController::LevelManager() {
    // The result is kept in the handle, so the scene is searched again only while the handle is
    // empty.
    if (!ref_LevelManager) ref_LevelManager = engine::FindObjectOfType<_LevelManager>();
    return ref_LevelManager.get();
}

void Enemy_VahicleController::VahicleReachedToPointOfFire() {
    StartShooting = true;
    engine::TraceLog::Event("vehicle_firing_point", {{"name", gameObject().name()}});
}

void Enemy_VahicleController::RotateTowardTarget() {
    engine::GameObject* gun = GunTransform.get();
    engine::GameObject* target = Target.get();
    if (gun && target) VehicleAim::TurnTowards(gun->transform(), target->transform().position(), engine::Time::deltaTime());
}

void Enemy_VahicleController::ApplyDamage(float damage) {
    // Keeps Die from running twice when several hits land on a vehicle that is already at zero.
    if (enemyHealth <= 0.0f) return;
    displayHealth = true;
    enemyHealth -= damage;
    disalbeHealth = FloatingHealthBar::kShowTime;
    // With a total of 100, a hit of 30 on full health gives 70 / 100 = 0.7. A hit before Start can
    // find the total still at 0, and the test avoids that division.
    bar_.SetFill(TotalHealth > 0.0f ? enemyHealth / TotalHealth : 0.0f);
    engine::TraceLog::Event("vehicle_damage",
                            {{"name", gameObject().name()}, {"damage", damage}, {"health", enemyHealth}});
    if (enemyHealth <= 0.0f) Die();
}

void Enemy_VahicleController::Die() {
    if (kits::SplineMove* mover = mover_.get()) mover->SetEnabled(false);
    displayHealth = false;
    bar_.Destroy();
    // These are copies of the bar's own handles, which Destroy does not reach, so they are cleared
    // here.
    HealthBarPanel = nullptr;
    HealthBar = nullptr;
    StartShooting = false;
    isDead = true;
    engine::TraceLog::Event("vehicle_destroyed", {{"name", gameObject().name()}});
    if (_LevelManager* level = LevelManager()) level->EnemyDead(false);
    // The place and rotation are copied once, so the wreck and the blast appear in the same pose.
    const glm::vec3 position = transform().position();
    const glm::quat rotation = transform().rotation();
    if (DeadVahicle) engine::Instantiate(DeadVahicle, position, rotation);
    // The blast is an effect of the weapon system: it comes from its pool and goes back.
    if (engine::GameObject* blast = WeaponPool::Spawn(Explosion, position, rotation))
        WeaponPool::Release(*blast, WeaponPool::kEffectLifetime);
    // A vehicle killed during its alert delay still has SetOff waiting. Stopping it keeps the
    // mover from starting and the launcher button from appearing on behalf of a dead vehicle.
    StopAllCoroutines();
    engine::Destroy(&gameObject());
}

} // namespace game
