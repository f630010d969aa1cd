/*
 * Drives an attack helicopter from its per-frame update: it waits out the alert delay, takes one
 * approach step, then aims and fires while shooting is on. GetToPlayerPos sets StartShooting from
 * the distance and the rest of Update reads it in the same frame, so the approach has to run
 * first. Damage comes in through ApplyDamage, directly or by message, and the hit that empties
 * enemyHealth stores the attacker's position and hands over to Die. Die marks the helicopter dead,
 * reports the kill, spawns the wreck and the blast, and destroys the object.
 */
#include "game/enemies/HeliController.h"

#include <algorithm>
#include <vector>

#include "engine/app/TraceLog.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/physics/components/Rigidbody.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "game/campaign/InGameController.h"
#include "game/campaign/_LevelManager.h"
#include "game/enemies/VehicleAim.h"
#include "game/weapons/WS_WeaponLauncher.h"
#include "game/weapons/WeaponPool.h"
#include "kits/paths/SplineMove.h"

namespace game {

namespace {
constexpr float kHoverDistance = 50.0f;    // within it the helicopter stays where it is
constexpr float kOpenFireDistance = 80.0f;  // closer than this it starts shooting
constexpr float kHoldFireDistance = 85.0f;  // farther than this it stops
constexpr float kBandLow = 50.0f;           // the height band of the approach
constexpr float kBandHigh = 70.0f;
constexpr float kThrowScale = 2.0f;
} // namespace

// The strings are the names these members are bound by, so their spelling matters, "DeadVahicle"
// included. "ApplyDamage" leads to ApplyDamageByMessage, since a message brings one number while
// ApplyDamage takes three arguments.
void HeliController::Reflect(engine::TypeBuilder<HeliController>& t) {
    t.Field("Explosion", &HeliController::Explosion)
        .Field("DeadVahicle", &HeliController::DeadVahicle)
        .Field("HealthBar", &HeliController::HealthBar)
        .Field("speed", &HeliController::speed)
        .Field("enemyHealth", &HeliController::enemyHealth)
        .Field("TotalHealth", &HeliController::TotalHealth)
        .Field("WeaponLauncher", &HeliController::WeaponLauncher)
        .Field("StartShooting", &HeliController::StartShooting)
        .Field("AlertDelay", &HeliController::AlertDelay)
        .Field("fireDelay", &HeliController::fireDelay)
        .Field("Target", &HeliController::Target)
        .Field("GunTransform", &HeliController::GunTransform)
        .Field("ref_LevelManager", &HeliController::ref_LevelManager)
        .Field("resultVector", &HeliController::resultVector)
        .Field("magnitude", &HeliController::magnitude)
        .Field("TimeToFire", &HeliController::TimeToFire)
        .Field("isDead", &HeliController::isDead)
        .Field("attackPos", &HeliController::attackPos)
        .Field("tempDeadBody", &HeliController::tempDeadBody)
        .Method("ApplyDamage", &HeliController::ApplyDamageByMessage)
        .Method("VahicleReachedToPointOfFire", &HeliController::VahicleReachedToPointOfFire)
        .Method("RotateTowardTarget", &HeliController::RotateTowardTarget)
        .Method("VolleysFired", &HeliController::VolleysFired);
}

void HeliController::Start() {
    mover_ = gameObject().GetComponent<kits::SplineMove>();
    audio_ = gameObject().GetComponent<engine::AudioSource>();
    InGameController* controller = InGameController::Instance();
    if (controller && controller->Player) Target = controller->Player;
    else if (engine::GameObject* player = engine::GameObject::FindWithTag("Player")) Target = player;
    // Called for its side effect: it fills ref_LevelManager if a controller exists by now. Die
    // asks again, so a failure here is not final.
    LevelManager();
    // The starting health becomes the full bar, replacing any TotalHealth set before.
    TotalHealth = enemyHealth;
}

_LevelManager* HeliController::LevelManager() {
    if (!ref_LevelManager)
        if (InGameController* controller = InGameController::Instance()) ref_LevelManager = controller->_levelManager;
    return ref_LevelManager.get();
}

void HeliController::Update() {
    if (isDead) return;
    const float dt = engine::Time::deltaTime();
    // During the delay the helicopter neither moves nor fires. The frame that brings the delay to
    // 0 or below still returns, so the approach starts on the next one.
    if (AlertDelay > 0.0f) {
        AlertDelay -= dt;
        return;
    }
    GetToPlayerPos();
    // Only a change is logged, so steady fire does not write an event every frame.
    if (StartShooting != wasShooting_) {
        wasShooting_ = StartShooting;
        engine::TraceLog::Event(StartShooting ? "heli_firing" : "heli_holding", {{"name", gameObject().name()}});
    }
    if (!StartShooting || enemyHealth <= 0.0f) return;
    RotateTowardTarget();
    TimeToFire += dt;
    // TimeToFire grows only in frames that shoot and keeps its value while fire is held. With
    // fireDelay 2 the first volley comes after just over 2 s of shooting, not at once, and the
    // reset drops the excess.
    if (TimeToFire <= fireDelay) return;
    TimeToFire = 0.0f;
    engine::GameObject* target = Target.get();
    for (const engine::Handle<WS_WeaponLauncher>& entry : WeaponLauncher) {
        WS_WeaponLauncher* launcher = entry.get();
        if (!launcher) continue;
        // Without a target the launchers still shoot, but are not turned first.
        if (target) VehicleAim::TurnTowards(launcher->transform(), target->transform().position(), dt);
        launcher->Shoot();
    }
    ++volleysFired_;
}

void HeliController::GetToPlayerPos() {
    engine::GameObject* target = Target.get();
    if (!target) return;
    engine::Transform& own = transform();
    const glm::vec3 from = own.position();
    const glm::vec3 to = target->transform().position();
    resultVector = to - from;
    magnitude = glm::length(resultVector);
    // Hovering ends the step here, so position and rotation both stay as they are.
    if (magnitude <= kHoverDistance) {
        StartShooting = true;
        return;
    }
    const float d = to.y - from.y;
    // The step is a share of the remaining distance, so the flight slows as the gap closes: speed
    // 0.1 with a frame of 0.02 s covers 0.002 of the way, or 0.2 units from 100 away.
    glm::vec3 next = from + (to - from) * (speed * engine::Time::deltaTime());
    next.y = std::clamp(next.y, d + kBandLow, d + kBandHigh);
    own.SetPosition(next);
    // Turned after the move, so that it faces the target from its new position.
    own.LookAt(to);
    // Between 80 and 85 neither branch runs and the last state holds, which keeps fire from
    // flickering around a single limit. Closing in from 90 it is still quiet at 82 and opens at
    // 79; drawing back it still fires at 84 and stops at 86.
    if (magnitude > kHoldFireDistance) StartShooting = false;
    else if (magnitude < kOpenFireDistance) StartShooting = true;
}

// Lasts only until the next GetToPlayerPos if the target is farther than 85, which switches
// shooting off again.
void HeliController::VahicleReachedToPointOfFire() { StartShooting = true; }

void HeliController::RotateTowardTarget() {
    engine::GameObject* gun = GunTransform.get();
    engine::GameObject* target = Target.get();
    if (gun && target) VehicleAim::TurnTowards(gun->transform(), target->transform().position(), engine::Time::deltaTime());
}

void HeliController::ApplyDamageByMessage(float damage) {
    const engine::Camera* camera = engine::Camera::main();
    ApplyDamage(damage, glm::vec3(0.0f), camera ? camera->transform().position() : glm::vec3(0.0f));
}

void HeliController::ApplyDamage(float damage, const glm::vec3&, const glm::vec3& attackerPos) {
    // Makes Die run once: after the lethal hit enemyHealth stays at 0 or below.
    if (enemyHealth <= 0.0f) return;
    enemyHealth -= damage;
    // 30 damage out of 100 leaves a fill of 0.7. The test avoids a division by 0 when a hit lands
    // before Start has set TotalHealth.
    if (engine::Image* bar = HealthBar.get()) bar->SetFillAmount(TotalHealth > 0.0f ? enemyHealth / TotalHealth : 0.0f);
    engine::TraceLog::Event("vehicle_damage",
                            {{"name", gameObject().name()}, {"damage", damage}, {"health", enemyHealth}});
    if (enemyHealth > 0.0f) return;
    // Stored before Die, because ThrowPieces reads it for the impulse.
    attackPos = attackerPos;
    Die();
}

void HeliController::Die() {
    if (kits::SplineMove* mover = mover_.get()) mover->SetEnabled(false);
    StartShooting = false;
    isDead = true;
    engine::TraceLog::Event("vehicle_destroyed", {{"name", gameObject().name()}});
    if (_LevelManager* level = LevelManager()) level->EnemyDead(false);
    const glm::vec3 position = transform().position();
    const glm::quat rotation = transform().rotation();
    if (DeadVahicle) {
        engine::GameObject* wreck = engine::Instantiate(DeadVahicle, position, rotation);
        tempDeadBody = wreck;
        if (wreck) ThrowPieces(*wreck);
    }
    // The blast is an effect of the weapon system: it comes from its pool and goes back.
    if (engine::GameObject* blast = WeaponPool::Spawn(Explosion, position, rotation)) {
        // Replaces the wreck when both were spawned, so tempDeadBody ends up as the blast.
        tempDeadBody = blast;
        ThrowPieces(*blast);
        WeaponPool::Release(*blast, WeaponPool::kEffectLifetime);
    }
    StopAllCoroutines();
    // Comes last, since the name, position and rotation used above are read from this object.
    engine::Destroy(&gameObject());
}

void HeliController::ThrowPieces(engine::GameObject& root) const {
    std::vector<engine::Rigidbody*> bodies;
    root.GetComponentsInChildren<engine::Rigidbody>(bodies, true);
    const glm::vec3 impulse = kThrowScale * (glm::vec3(0.0f, 1.0f, 0.0f) - attackPos);
    for (engine::Rigidbody* body : bodies) body->AddForce(impulse, engine::ForceMode::Impulse);
}

} // namespace game
