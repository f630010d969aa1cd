/*
 * Runs one weapon's firing, magazine and reload against game time. Fire checks the draw delay,
 * shot interval and reload first, then spends a round and sends the shot to CastRay or
 * LaunchRocket, followed by sound, animation and the ejector. Reloading is spread over frames:
 * StartReload sets a deadline, Update notices that it has passed, and FinishReload moves the
 * rounds. OnDraw and OnDisable drop a reload under way, so a weapon that is put away keeps the
 * counts it had.
 */
#include "kits/fps/WeaponBehavior.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/physics/components/Physics.h"
#include "engine/physics/components/Rigidbody.h"
#include "engine/random/Random.h"
#include "engine/time/Time.h"
#include "kits/fps/GrenadeObject.h"
#include "kits/fps/HitResolver.h"
#include "kits/fps/ShellEjector.h"

namespace kits {

namespace {
// Played when the weapon's own clip field is empty.
const engine::Sounds::Name kEmptySound{"empty_click"};
const engine::Sounds::Name kShotSound{"shot"};
const engine::Sounds::Name kReloadSound{"reload"};
} // namespace

void WeaponBehavior::Reflect(engine::TypeBuilder<WeaponBehavior>& t) {
    t.Field("kind", &WeaponBehavior::kind)
        .Field("owned", &WeaponBehavior::owned)
        .Field("damage", &WeaponBehavior::damage)
        .Field("fireRate", &WeaponBehavior::fireRate)
        .Field("range", &WeaponBehavior::range)
        .Field("spread", &WeaponBehavior::spread)
        .Field("zoomSpread", &WeaponBehavior::zoomSpread)
        .Field("pellets", &WeaponBehavior::pellets)
        .Field("automatic", &WeaponBehavior::automatic)
        .Field("force", &WeaponBehavior::force)
        .Field("bulletsPerClip", &WeaponBehavior::bulletsPerClip)
        .Field("bulletsLeft", &WeaponBehavior::bulletsLeft)
        .Field("ammo", &WeaponBehavior::ammo)
        .Field("maxAmmo", &WeaponBehavior::maxAmmo)
        .Field("reloadTime", &WeaponBehavior::reloadTime)
        .Field("autoReload", &WeaponBehavior::autoReload)
        .Field("zoomFov", &WeaponBehavior::zoomFov)
        .Field("drawTime", &WeaponBehavior::drawTime)
        .Field("projectile", &WeaponBehavior::projectile)
        .Field("projectileSpeed", &WeaponBehavior::projectileSpeed)
        .Field("explosion", &WeaponBehavior::explosion)
        .Field("shotSound", &WeaponBehavior::shotSound)
        .Field("reloadSound", &WeaponBehavior::reloadSound)
        .Field("emptySound", &WeaponBehavior::emptySound)
        .Method("Reload", &WeaponBehavior::Reload)
        .Method("AddAmmo", &WeaponBehavior::AddAmmo);
}

// --- Firing -------------------------------------------------------------------------

WeaponBehavior::FireResult WeaponBehavior::Fire(const glm::vec3& origin, const glm::vec3& forward, bool zoomed,
                                                engine::GameObject* attacker) {
    if (kind == WeaponKind::Unarmed) return FireResult::CannotFire;
    const double now = engine::Time::time();
    constexpr double kSlack = 1e-6;  // frame times add up with rounding errors
    // Both deadlines must have passed: readyAt_ is set by drawing the weapon, nextShotAt_ by the
    // last shot or dry click. They are kept apart so that drawing does not shorten a shot interval
    // still running.
    if (reloading_ || now + kSlack < readyAt_ || now + kSlack < nextShotAt_) return FireResult::NotReady;
    if (usesAmmo() && bulletsLeft <= 0) {
        // StartReload refuses when the reserve is empty, and the trigger then falls through to the
        // click.
        if (autoReload && StartReload()) return FireResult::StartedReload;
        // A dry trigger clicks, at most once per shot interval.
        nextShotAt_ = now + std::max(fireRate, 0.25f);
        Play(emptySound, kEmptySound);
        return FireResult::Empty;
    }
    // A held trigger keeps the exact rate: the next shot is due one interval after the
    // last one was due, not after the frame that happened to fire it.
    const double interval = std::max(0.0f, fireRate);
    // With an interval of 0.15, a shot due at 1.00 but fired in the frame at 1.01 makes the next
    // one due at 1.15, not 1.16. A trigger left alone for longer than one interval counts from now
    // instead, so idle time never builds up a burst. The test above zero keeps the first shot from
    // counting as a continued one.
    const bool continuing = nextShotAt_ > 0.0 && now - nextShotAt_ <= interval;
    nextShotAt_ = (continuing ? nextShotAt_ : now) + interval;
    if (usesAmmo()) --bulletsLeft;
    ++shotsFired_;

    // A zero vector cannot be normalized without producing NaN, so it is replaced by +Z.
    const glm::vec3 aim = glm::length(forward) > 0.0f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
    switch (kind) {
        case WeaponKind::Gun: {
            const float cone = zoomed ? zoomSpread : spread;
            // Every pellet draws its own direction and carries the full damage, so eight pellets
            // at 20 can deal up to 160. A pellet count of zero or less still casts one ray.
            for (int i = 0; i < std::max(1, pellets); ++i) CastRay(origin, Scatter(aim, cone), range, attacker);
            break;
        }
        case WeaponKind::Melee: CastRay(origin, aim, range, attacker); break;
        case WeaponKind::Rocket: LaunchRocket(origin, aim, attacker); break;
        case WeaponKind::Unarmed: break;
    }
    Play(shotSound, kShotSound);
    if (auto* anim = gameObject().GetComponentInChildren<engine::Animator>()) anim->SetTrigger("Fire");
    // The round has already been taken off, so the ejector is told what remains after this shot.
    if (usesAmmo())
        if (ShellEjector* e = Ejector()) e->OnShot(bulletsLeft, ammo);
    return FireResult::Fired;
}

// Tilts the aim by a random angle of at most `degrees`, towards a random side. The square root
// keeps rays from crowding the centre: a draw of 0.25 gives half the full angle, and that inner
// half covers a quarter of the area.
glm::vec3 WeaponBehavior::Scatter(const glm::vec3& forward, float degrees) const {
    if (degrees <= 0.0f) return forward;
    // Uniform over the cone's cross-section: the radius goes with the root of a draw.
    const float off = glm::radians(degrees) * std::sqrt(engine::Random::value());
    const float around = engine::Random::Range(0.0f, glm::two_pi<float>());
    // The cross product shrinks to nothing when both vectors are parallel, so an aim close to
    // straight up or down uses the X axis instead.
    const glm::vec3 helper = std::abs(forward.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 side = glm::normalize(glm::cross(helper, forward));
    const glm::vec3 up = glm::cross(forward, side);
    const glm::vec3 tilt = side * std::cos(around) + up * std::sin(around);
    return glm::normalize(forward * std::cos(off) + tilt * std::sin(off));
}

// Damages the first thing the ray meets within reach, then pushes its rigid body. A miss does
// nothing.
void WeaponBehavior::CastRay(const glm::vec3& origin, const glm::vec3& direction, float reach,
                             engine::GameObject* attacker) {
    auto hit = engine::Physics::Raycast(origin, direction, reach, engine::Physics::DefaultRaycastLayers, false);
    if (!hit || !hit->collider) return;
    DamageInfo info;
    info.amount = damage;
    info.attacker = attacker;
    info.kind = kind == WeaponKind::Melee ? DamageKind::Melee : DamageKind::Bullet;
    info.point = hit->point;
    info.direction = direction;
    // Whatever only answers the message (vehicles, helicopters) takes half a round.
    HitResolver::Deliver(hit->gameObject(), info, 0.5f);
    // The push acts at the point of impact, so an off-centre hit also spins the body. Kinematic
    // bodies are not moved by forces and are left out.
    if (engine::Rigidbody* body = hit->rigidbody; body && !body->isKinematic() && force > 0.0f)
        body->AddForceAtPosition(direction * force, hit->point, engine::ForceMode::Impulse);
}

void WeaponBehavior::LaunchRocket(const glm::vec3& origin, const glm::vec3& forward, engine::GameObject* attacker) {
    const glm::vec3 start = origin + forward * 1.0f;  // clear of the shooter's own body
    engine::GameObject* rocket = nullptr;
    if (projectile) rocket = engine::Instantiate(projectile, start, glm::quat(1, 0, 0, 0));
    // Also reached when a template was given but creating it returned nothing. The impact, fuse
    // and blast settings apply to this built rocket alone; one made from a template keeps its own.
    if (!rocket) {
        rocket = GrenadeObject::Build("Rocket", 0.12f, 2.0f, false);
        rocket->transform().SetPosition(start);
        if (auto* g = rocket->GetComponent<GrenadeObject>()) {
            g->explodeOnImpact = true;
            g->fuseTime = 6.0f;
            g->explosion = explosion;
        }
    }
    // Faces the rocket along its flight before launch, whichever way it was made.
    rocket->transform().LookAt(start + forward);
    if (auto* g = rocket->GetComponent<GrenadeObject>()) {
        g->Launch(attacker, forward * projectileSpeed);
    } else {
        engine::Debug::LogWarning("WeaponBehavior " + gameObject().name() + ": projectile has no GrenadeObject");
    }
}

// --- Reloading ----------------------------------------------------------------------

bool WeaponBehavior::StartReload() {
    // Refuses for weapons without ammunition, during a reload, with a full magazine or with an
    // empty reserve. A repeated call therefore cannot push the deadline back.
    if (!usesAmmo() || reloading_ || bulletsLeft >= bulletsPerClip || ammo <= 0) return false;
    reloading_ = true;
    reloadDoneAt_ = engine::Time::time() + std::max(0.0f, reloadTime);
    Play(reloadSound, kReloadSound);
    if (auto* anim = gameObject().GetComponentInChildren<engine::Animator>()) anim->SetTrigger("Reload");
    if (ShellEjector* e = Ejector()) e->OnReloadStart();
    return true;
}

// Moves only what fits and what the reserve holds: with 12 of 30 loaded, a reserve of 90 gives 18,
// while a reserve of 10 gives 10 and leaves 22 loaded. The lower bound of zero keeps an overfull
// magazine from handing rounds back.
void WeaponBehavior::FinishReload() {
    reloading_ = false;
    const int moved = std::clamp(bulletsPerClip - bulletsLeft, 0, std::max(0, ammo));
    bulletsLeft += moved;
    ammo -= moved;
    if (ShellEjector* e = Ejector()) e->OnReloadEnd();
}

// No rounds move until FinishReload, so dropping the flag is enough and costs no ammunition.
void WeaponBehavior::CancelReload() { reloading_ = false; }

void WeaponBehavior::AddAmmo(int rounds) {
    if (rounds <= 0) return;
    // With 170 in reserve and a maximum of 180, picking up 30 leaves 180. A negative reserve
    // counts as zero before the rounds are added.
    ammo = std::min(std::max(ammo, 0) + rounds, std::max(maxAmmo, 0));
}

void WeaponBehavior::OnDraw() {
    CancelReload();
    readyAt_ = engine::Time::time() + std::max(0.0f, drawTime);
    if (auto* anim = gameObject().GetComponentInChildren<engine::Animator>()) anim->SetTrigger("Draw");
}

void WeaponBehavior::Update() {
    // Completes in the first frame at or after the deadline; the magazine stays as it was until
    // then.
    if (reloading_ && engine::Time::time() >= reloadDoneAt_) FinishReload();
}

void WeaponBehavior::OnDisable() { CancelReload(); }

// --- Helpers ------------------------------------------------------------------------

namespace {
// Depth first: the object's own components come before its children, and the first match wins.
// ShellEjector is not a Component, hence the dynamic_cast on each one. Components being destroyed
// are skipped so that none is called on its way out.
ShellEjector* FindEjector(const engine::GameObject& object) {
    for (const auto& c : object.components())
        if (auto* e = dynamic_cast<ShellEjector*>(c.get()); e && !c->IsDestroying()) return e;
    for (engine::Transform* child : object.transform().children())
        if (ShellEjector* e = FindEjector(child->gameObject())) return e;
    return nullptr;
}
} // namespace

// Searched afresh on each call rather than cached, so an ejector added or removed during play is
// respected.
ShellEjector* WeaponBehavior::Ejector() const { return FindEjector(gameObject()); }

engine::AudioSource* WeaponBehavior::Speaker() const {
    return gameObject().GetComponentInParent<engine::AudioSource>();
}

// Takes the weapon's own clip, then the named content sound, and stays silent when neither exists.
// Without an AudioSource on this object or above it, the clip plays at the weapon's position.
void WeaponBehavior::Play(const engine::AudioClip* clip, const engine::Sounds::Name& fallback) {
    if (!clip) clip = engine::Sounds::Find(fallback);
    if (!clip) return;
    if (engine::AudioSource* speaker = Speaker()) speaker->PlayOneShot(clip);
    else engine::AudioSource::PlayClipAtPoint(clip, transform().position());
}

} // namespace kits
