/*
 * Runs one gun from aiming to reloading. FixedUpdate casts the aim ray and leaves AimPoint and
 * AimObject; Update uses AimObject to choose a target, drops one that leaves the range or cone,
 * and refills the ammunition. Shoot takes projectiles from the pool and hands them the owner,
 * target and tags, while OnGUI draws the markers and crosshair from the same state. OnActive gates
 * aiming, locking, reloading and drawing, but Shoot does not look at it.
 */
#include "game/weapons/WS_WeaponLauncher.h"

#include <charconv>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/Application.h"
#include "engine/app/TraceLog.h"
#include "engine/assets/SpriteCodec.h"
#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/Camera.h"
#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "engine/physics/components/Collider.h"
#include "engine/physics/components/Physics.h"
#include "engine/physics/components/Rigidbody.h"
#include "engine/random/Random.h"
#include "engine/time/Time.h"
#include "game/weapons/WS_WeaponBase.h"
#include "game/weapons/WeaponPool.h"

namespace game {

namespace {

// Sprites carry no pixel size of their own; markers and the crosshair are drawn at this size.
constexpr float kLauncherMarkerSize = 32.0f;

float LauncherNow() { return static_cast<float>(engine::Time::time()); }

// The coordinates name the sprite's centre, measured from the top of the screen. They are cut to
// whole pixels: x 100.7 becomes 100, and the left edge lies at 100 - 16 = 84.
void DrawLauncherSprite(const engine::Sprite* sprite, float x, float yFromTop) {
    if (!sprite) return;
    const float half = std::trunc(kLauncherMarkerSize / 2.0f);
    engine::GUI::DrawTexture(engine::Rect{std::trunc(x) - half, std::trunc(yFromTop) - half, kLauncherMarkerSize, kLauncherMarkerSize},
                             sprite);
}

} // namespace

void WS_WeaponLauncher::Reflect(engine::TypeBuilder<WS_WeaponLauncher>& t) {
    t.Base<WeaponBase>()
        .Field("OnActive", &WS_WeaponLauncher::OnActive)
        .Field("OnScreenAiming", &WS_WeaponLauncher::OnScreenAiming)
        .Field("MissileOuter", &WS_WeaponLauncher::MissileOuter)
        .Field("Missile", &WS_WeaponLauncher::Missile)
        .Field("isMissile", &WS_WeaponLauncher::isMissile)
        .Field("damage", &WS_WeaponLauncher::damage)
        .Field("FireRate", &WS_WeaponLauncher::FireRate)
        .Field("Spread", &WS_WeaponLauncher::Spread)
        .Field("ForceShoot", &WS_WeaponLauncher::ForceShoot)
        .Field("NumBullet", &WS_WeaponLauncher::NumBullet)
        .Field("Ammo", &WS_WeaponLauncher::Ammo)
        .Field("AmmoMax", &WS_WeaponLauncher::AmmoMax)
        .Field("InfinityAmmo", &WS_WeaponLauncher::InfinityAmmo)
        .Field("ReloadTime", &WS_WeaponLauncher::ReloadTime)
        .Field("ShowHUD", &WS_WeaponLauncher::ShowHUD)
        .Field("MaxAimRange", &WS_WeaponLauncher::MaxAimRange)
        .Field("ShowCrosshair", &WS_WeaponLauncher::ShowCrosshair)
        .Field("CrosshairTexture", &WS_WeaponLauncher::CrosshairTexture)
        .Field("TargetLockOnTexture", &WS_WeaponLauncher::TargetLockOnTexture)
        .Field("TargetLockedTexture", &WS_WeaponLauncher::TargetLockedTexture)
        .Field("DistanceLock", &WS_WeaponLauncher::DistanceLock)
        .Field("TimeToLock", &WS_WeaponLauncher::TimeToLock)
        .Field("AimDirection", &WS_WeaponLauncher::AimDirection)
        .Field("Seeker", &WS_WeaponLauncher::Seeker)
        .Field("Muzzle", &WS_WeaponLauncher::Muzzle)
        .Field("MuzzleLifeTime", &WS_WeaponLauncher::MuzzleLifeTime)
        .Field("SoundGun", &WS_WeaponLauncher::SoundGun)
        .Field("SoundReloading", &WS_WeaponLauncher::SoundReloading)
        .Field("SoundReloaded", &WS_WeaponLauncher::SoundReloaded)
        .Field("timetolockcount", &WS_WeaponLauncher::timetolockcount)
        .Field("nextFireTime", &WS_WeaponLauncher::nextFireTime)
        .Field("target", &WS_WeaponLauncher::target)
        .Field("torqueTemp", &WS_WeaponLauncher::torqueTemp)
        .Field("reloadTimeTemp", &WS_WeaponLauncher::reloadTimeTemp)
        .Field("audioSource", &WS_WeaponLauncher::audioSource)
        .Field("Reloading", &WS_WeaponLauncher::Reloading)
        .Field("ReloadingProcess", &WS_WeaponLauncher::ReloadingProcess)
        .Field("AimPoint", &WS_WeaponLauncher::AimPoint)
        .Field("AimObject", &WS_WeaponLauncher::AimObject)
        .Field("CurrentCamera", &WS_WeaponLauncher::CurrentCamera)
        .Field("crosshairPos", &WS_WeaponLauncher::crosshairPos)
        .Field("currentOuter", &WS_WeaponLauncher::currentOuter)
        .Method("Shoot", &WS_WeaponLauncher::Shoot)
        .Method("Unlock", &WS_WeaponLauncher::Unlock)
        .Method("ShotsFired", &WS_WeaponLauncher::ShotsFired)
        .Method("ProjectilesSpawned", &WS_WeaponLauncher::ProjectilesSpawned);
}

void WS_WeaponLauncher::Start() {
    // An owner set beforehand is kept; otherwise the top object of the hierarchy counts as the one
    // who fires.
    if (!Owner) Owner = &transform().root()->gameObject();
    if (!audioSource) {
        engine::AudioSource* source = gameObject().GetComponent<engine::AudioSource>();
        if (!source) source = gameObject().AddComponent<engine::AudioSource>();
        audioSource = source;
    }
    found_.reserve(16);
    // Read the projectile's tag once (the aiming ray ignores the launcher's own shots),
    // and make a first round of copies ready in the pool.
    if (Missile) {
        // The tag is read from a real copy, which goes straight back to the pool without a call to
        // Wake.
        if (engine::GameObject* probe = WeaponPool::Take(Missile, transform().position(), transform().rotation())) {
            missileTag_ = probe->tag();
            WeaponPool::Release(*probe);
        }
        // At least one copy is prepared, even when NumBullet is 0 or negative.
        WeaponPool::Warm(Missile, NumBullet > 0 ? NumBullet : 1);
    }
}

// Every refusal comes before the state changes of a shot, so a call that comes too early or finds
// no ammunition does not restart the fire timer or count as a shot.
void WS_WeaponLauncher::Shoot() {
    // A fire rate of 0 or below would fire on every call: such a launcher stays silent
    // (validate reports it).
    if (!(FireRate > 0.0f)) {
        if (!warnedFireRate_) {
            warnedFireRate_ = true;
            engine::Debug::LogWarning("WS_WeaponLauncher on \"" + gameObject().Path() + "\": FireRate " +
                                      std::to_string(FireRate) + " is not above 0; the launcher does not fire");
        }
        return;
    }
    if (InfinityAmmo) {
        // Setting Ammo to 1 gets past the empty check, and the decrement below then ends at 0
        // instead of running negative.
        Ammo = 1;
    } else if (Ammo <= 0) {
        return;
    }
    const float now = LauncherNow();
    // FireRate enters twice, here and in the last line of the method. With a rate of 0.1, a shot
    // at 10.0 leaves nextFireTime at 10.1, and the next shot passes once the clock is beyond 10.2.
    if (!(now > nextFireTime + FireRate)) return;
    nextFireTime = now;
    // Each shot puts the spin back to full speed; Update lets it run down.
    torqueTemp = TorqueSpeedAxis;
    --Ammo;
    ++shotsFired_;

    engine::Transform* origin = &transform();
    // The value -1 stands for a shot that had no MissileOuter entries to choose from.
    lastOuter_ = -1;
    if (!MissileOuter.empty()) {
        // currentOuter can be set by name from outside and the list can change length, so the
        // index is checked before use. Three outers are used in the order 0, 1, 2, 0. If the
        // chosen handle is empty, the shot leaves from the launcher itself, but the turn still
        // passes on.
        if (currentOuter < 0 || currentOuter >= static_cast<int>(MissileOuter.size())) currentOuter = 0;
        if (engine::GameObject* point = MissileOuter[static_cast<size_t>(currentOuter)].get()) origin = &point->transform();
        lastOuter_ = currentOuter;
        currentOuter = currentOuter + 1 >= static_cast<int>(MissileOuter.size()) ? 0 : currentOuter + 1;
    }
    const glm::vec3 position = origin->position();
    const glm::quat rotation = origin->rotation();

    if (Muzzle) {
        if (engine::GameObject* flash = WeaponPool::Spawn(Muzzle, position, rotation, origin))
            WeaponPool::Release(*flash, MuzzleLifeTime);
    }

    // The flight direction comes from the launcher's own forward axis, while the outer supplies
    // only the starting position and rotation. Outers pointing elsewhere therefore do not fan out
    // the shots.
    const glm::vec3 forward = transform().forward();
    for (int i = 0; i < NumBullet; ++i) {
        if (!Missile) continue;
        const glm::vec3 jitter(engine::Random::Range(-Spread, Spread), engine::Random::Range(-Spread, Spread),
                               engine::Random::Range(-Spread, Spread));
        // A Spread of 5 shifts each axis by at most 0.05. The sum is not normalized, so the force
        // applied below varies slightly with the jitter as well.
        const glm::vec3 direction = forward + jitter / 100.0f;
        lastDirection_ = direction;
        // Owner, target, tags and heading are all set between Take and Wake. A WS_RayShoot fires
        // from OnEnable and reads its position, forward axis, Damage and TargetTag right there, so
        // values given after Wake would come too late for it.
        engine::GameObject* shot = WeaponPool::Take(Missile, position, rotation);
        if (!shot) continue;
        // WS_WeaponBase and WeaponBase are separate components, one for the damage and one for the
        // movement, and a projectile may carry either or both. Unless isMissile is set, the
        // carrier's own Damage is left untouched.
        if (WS_WeaponBase* carrier = shot->GetComponent<WS_WeaponBase>()) {
            carrier->Owner = Owner;
            carrier->TargetTag = TargetTag;
            carrier->IgnoreTag = IgnoreTag;
            if (isMissile) carrier->Damage = static_cast<float>(damage);
        }
        if (WeaponBase* mover = shot->GetComponent<WeaponBase>()) {
            mover->Owner = Owner;
            mover->Target = target;
            mover->TargetTag = TargetTag;
            mover->IgnoreTag = IgnoreTag;
        }
        // A zero direction gives LookAt nothing to aim along, so the shot then keeps the rotation
        // it was taken with.
        if (glm::dot(direction, direction) > 0.0f) shot->transform().LookAt(position + direction);
        WeaponPool::Wake(*shot);
        ++projectilesSpawned_;
        // This has to follow Wake: WS_MoverBullet::OnEnable sets the body's velocity to zero and
        // would wipe out the owner's velocity given here. The owner's motion is set first and the
        // force is added on top.
        if (RigidbodyProjectile) {
            if (engine::Rigidbody* body = shot->GetComponent<engine::Rigidbody>()) {
                engine::GameObject* owner = Owner.get();
                if (engine::Rigidbody* ownerBody = owner ? owner->GetComponent<engine::Rigidbody>() : nullptr)
                    body->SetVelocity(ownerBody->velocity());
                body->AddForce(direction * ForceShoot);
            }
        }
    }

    // Picking a random index needs at least one entry, hence the empty check.
    if (!SoundGun.empty()) {
        if (engine::AudioSource* source = audioSource.get())
            source->PlayOneShot(SoundGun[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(SoundGun.size())))]);
    }
    nextFireTime += FireRate;
}

// Drops the target and restarts the lock timer together, so the next lock has to wait for
// TimeToLock again.
void WS_WeaponLauncher::Unlock() {
    timetolockcount = LauncherNow();
    target = engine::Handle<engine::GameObject>();
}

engine::Camera* WS_WeaponLauncher::Cam() const { return CurrentCamera.get(); }

void WS_WeaponLauncher::FixedUpdate() {
    if (!OnActive) return;
    engine::Ray ray;
    if (OnScreenAiming) {
        engine::Camera* cam = Cam();
        // Without a camera there is no screen ray, and the previous aim point and object stay in
        // force.
        if (!cam) return;
        ray = cam->ScreenPointToRay(engine::Input::mousePosition());
    } else {
        ray.origin = transform().position();
        ray.direction = transform().forward();
    }
    const float range = static_cast<float>(MaxAimRange);
    if (auto hit = engine::Physics::Raycast(ray.origin, ray.direction, range)) {
        engine::GameObject* hitObject = hit->collider ? &hit->collider->gameObject() : nullptr;
        // Returning here keeps the previous aim, so a projectile of this launcher crossing the ray
        // does not pull the aim onto itself. Without a Missile, hits are passed over as well.
        if (!Missile || !hitObject || hitObject->tag() == missileTag_) return;
        AimPoint = hit->point;
        AimObject = hitObject;
    } else {
        // A clear line of sight puts the aim point at the far end of the ray and forgets the aimed
        // object, so Acquire goes back to searching by angle and distance.
        AimPoint = ray.origin + ray.direction * range;
        AimObject = engine::Handle<engine::GameObject>();
    }
}

void WS_WeaponLauncher::Update() {
    // This runs before the OnActive check, so an inactive launcher already has its camera when it
    // is switched on.
    if (!CurrentCamera) CurrentCamera = engine::Camera::main();
    if (!OnActive) return;
    const float dt = engine::Time::deltaTime();
    if (engine::GameObject* spinning = TorqueObject.get()) {
        spinning->transform().Rotate(torqueTemp * dt);
        // The spin loses a share of itself each frame: at 100 per second and a frame of 0.02 s,
        // the object turns by 2 and the speed drops to 98.
        torqueTemp = torqueTemp + (glm::vec3(0.0f) - torqueTemp) * dt;
    }
    if (Seeker) Acquire();
    // CheckLock comes after Acquire so that a target chosen this frame is tested at once. It also
    // runs without Seeker, which covers a target assigned from outside.
    CheckLock();
    Reload();
}

// Works through the tags in order, and a later tag with a match replaces the target set by an
// earlier one. Within one tag an aimed object takes precedence over the search for the nearest.
void WS_WeaponLauncher::Acquire() {
    const glm::vec3 here = transform().position();
    const glm::vec3 forward = transform().forward();
    const float now = LauncherNow();
    // The timer counts from the last Unlock and is not restarted by a lock, so once it has run the
    // target may change from frame to frame.
    const bool lockTimeRun = now > timetolockcount + TimeToLock;
    engine::Engine& engine = engine::Engine::Current();
    for (const std::string& tag : TargetTag) {
        found_.clear();
        engine.FindAllWithTag(tag, found_);
        if (found_.empty()) continue;
        engine::GameObject* aimed = AimObject.get();
        if (aimed && aimed->CompareTag(tag)) {
            // The aimed object skips the angle test here; CheckLock applies it right after. Even
            // if it is too far away, the other objects with this tag are not considered.
            if (glm::distance(aimed->transform().position(), here) < DistanceLock && lockTimeRun) target = aimed;
            continue;
        }
        // best restarts for each tag, so distances are compared only among objects with the same
        // tag.
        float best = 2147483648.0f;
        for (engine::GameObject* candidate : found_) {
            if (!candidate) continue;
            const glm::vec3 to = candidate->transform().position() - here;
            const float distance = glm::length(to);
            // A candidate at the launcher's exact position has no direction; the zero vector
            // avoids a division by zero and gives a dot product of 0.
            const glm::vec3 dir = distance > 0.0f ? to / distance : glm::vec3(0.0f);
            if (glm::dot(dir, forward) >= AimDirection && distance < DistanceLock && distance < best && lockTimeRun) {
                target = candidate;
                best = distance;
            }
        }
    }
}

void WS_WeaponLauncher::CheckLock() {
    engine::GameObject* locked = target.get();
    // An empty target returns early without touching the lock timer, so waiting for a first lock
    // is not prolonged.
    if (!locked) return;
    const glm::vec3 to = locked->transform().position() - transform().position();
    const float distance = glm::length(to);
    const glm::vec3 dir = distance > 0.0f ? to / distance : glm::vec3(0.0f);
    if (distance > DistanceLock || glm::dot(dir, transform().forward()) <= AimDirection) Unlock();
}

// Alternates between two states: an empty launcher starts reloading, and a reloading one waits for
// its time and then fills up to AmmoMax. Update skips this call while the launcher is inactive,
// but the wait is measured by the clock, so an overdue reload finishes in the first active frame.
void WS_WeaponLauncher::Reload() {
    const float now = LauncherNow();
    if (Reloading) {
        // Runs from 1 down to 0: with ReloadTime 2 and a start at 10, time 10.5 gives (2 + 10 -
        // 10.5) / 2 = 0.75. The finishing frame can land slightly below 0, and a zero ReloadTime
        // would otherwise divide by zero.
        ReloadingProcess = ReloadTime != 0.0f ? (ReloadTime + reloadTimeTemp - now) / ReloadTime : 0.0f;
        if (now >= reloadTimeTemp + ReloadTime) {
            Reloading = false;
            if (SoundReloaded)
                if (engine::AudioSource* source = audioSource.get()) source->PlayOneShot(SoundReloaded);
            Ammo = AmmoMax;
        }
    } else if (Ammo <= 0) {
        // Running dry also gives up the current target, and the lock timer starts over with the
        // reload.
        Unlock();
        Reloading = true;
        reloadTimeTemp = now;
        if (SoundReloading)
            if (engine::AudioSource* source = audioSource.get()) source->PlayOneShot(SoundReloading);
    }
}

std::string WS_WeaponLauncher::LockLabel(const engine::GameObject& t) const {
    std::string label;
    WriteLockLabel(t, label);
    return label;
}

void WS_WeaponLauncher::WriteLockLabel(const engine::GameObject& t, std::string& out) const {
    const float distance = glm::distance(t.transform().position(), transform().position());
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(std::floor(distance))).ptr;
    out.assign(t.name());
    out.push_back(' ');
    out.append(digits, end);
    out.append("m.");
}

void WS_WeaponLauncher::DrawMarker(engine::GameObject& t, bool locked) {
    engine::Camera* cam = Cam();
    if (!ShowHUD || !cam) return;
    const glm::vec3 toTarget = t.transform().position() - cam->transform().position();
    const float length = glm::length(toTarget);
    // Only targets within 60 degrees of the camera's view axis are drawn, which leaves out those
    // behind it. The length test comes first because the division needs a length above 0.
    if (length <= 0.0f || glm::dot(toTarget / length, cam->transform().forward()) <= 0.5f) return;
    const glm::vec3 screen = cam->WorldToScreenPoint(t.transform().position());
    const float height = static_cast<float>(engine::Screen::height());
    if (locked) {
        // Screen points count y from the bottom and the GUI from the top, so y is flipped: on a
        // screen 1080 high, 300 becomes 780.
        DrawLauncherSprite(TargetLockedTexture, screen.x, height - screen.y);
        WriteLockLabel(t, label_);  // a kept buffer: drawing the lock does not allocate
        engine::GUI::Label(engine::Rect{screen.x + 40.0f, height - screen.y, 200.0f, 30.0f}, label_);
    } else {
        DrawLauncherSprite(TargetLockOnTexture, screen.x, height - screen.y);
    }
}

void WS_WeaponLauncher::DrawCrosshair() {
    engine::Camera* cam = Cam();
    if (!ShowCrosshair || !cam) return;
    const glm::vec3 projected = cam->WorldToScreenPoint(AimPoint);
    // The crosshair closes a fifth of the gap at each draw: from 0 toward 100 it moves to 20, 36
    // and 48.8. The pace follows the number of draws, not elapsed time.
    crosshairPos = crosshairPos + (projected - crosshairPos) / 5.0f;
    const float height = static_cast<float>(engine::Screen::height());
    DrawLauncherSprite(CrosshairTexture, crosshairPos.x, height - crosshairPos.y);
}

void WS_WeaponLauncher::OnGUI() {
    if (!OnActive) return;
    if (Seeker) {
        // The locked marker is drawn first, and the loop below does not leave the target out, so a
        // target with a matching tag can receive both markers.
        if (engine::GameObject* locked = target.get()) DrawMarker(*locked, true);
        const glm::vec3 here = transform().position();
        const glm::vec3 forward = transform().forward();
        engine::Engine& engine = engine::Engine::Current();
        for (const std::string& tag : TargetTag) {
            // found_ is shared with Acquire, so it is emptied before each tag and keeps nothing
            // between calls.
            found_.clear();
            engine.FindAllWithTag(tag, found_);
            for (engine::GameObject* candidate : found_) {
                if (!candidate) continue;
                const glm::vec3 to = candidate->transform().position() - here;
                const float distance = glm::length(to);
                const glm::vec3 dir = distance > 0.0f ? to / distance : glm::vec3(0.0f);
                if (glm::dot(dir, forward) >= AimDirection && distance < DistanceLock) DrawMarker(*candidate, false);
            }
        }
    }
    DrawCrosshair();
}

} // namespace game
