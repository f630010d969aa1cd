/*
 * Flies a pooled missile in two loops. FixedUpdate sets the body's velocity along the current
 * heading, while Update turns that heading toward Target, so steering reaches the flight path
 * through the transform. Update also triggers the timed detonation and, for a Seeker without a
 * target, calls Search. OnEnable resets the per-shot state, because the same copy flies many
 * times.
 */
#include "game/weapons/WS_MoverMissile.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/components/Rigidbody.h"
#include "engine/random/Random.h"
#include "engine/time/Time.h"
#include "game/weapons/WS_Damage.h"
#include "game/weapons/WeaponPool.h"

namespace game {

void WS_MoverMissile::Reflect(engine::TypeBuilder<WS_MoverMissile>& t) {
    t.Base<WeaponBase>()
        .Field("Damping", &WS_MoverMissile::Damping)
        .Field("Speed", &WS_MoverMissile::Speed)
        .Field("SpeedMax", &WS_MoverMissile::SpeedMax)
        .Field("SpeedMult", &WS_MoverMissile::SpeedMult)
        .Field("Noise", &WS_MoverMissile::Noise)
        .Field("TargetLockDirection", &WS_MoverMissile::TargetLockDirection)
        .Field("DistanceLock", &WS_MoverMissile::DistanceLock)
        .Field("DurationLock", &WS_MoverMissile::DurationLock)
        .Field("Seeker", &WS_MoverMissile::Seeker)
        .Field("LifeTime", &WS_MoverMissile::LifeTime)
        .Field("locked", &WS_MoverMissile::locked)
        .Field("timetorock", &WS_MoverMissile::timetorock)
        .Field("timeCount", &WS_MoverMissile::timeCount);
}

void WS_MoverMissile::Awake() {
    authoredSpeed_ = Speed;
    found_.reserve(16);
}

// Target is not reset here: WS_WeaponLauncher::Shoot fills it in before it calls Wake.
void WS_MoverMissile::OnEnable() {
    Speed = authoredSpeed_;
    locked = false;
    timetorock = 0;
    searches_ = 0;
    timeCount = static_cast<float>(engine::Time::time());
    WeaponPool::Release(gameObject(), LifeTime);
}

void WS_MoverMissile::FixedUpdate() {
    engine::Rigidbody* body = gameObject().GetComponent<engine::Rigidbody>();
    if (!body) return;
    const float step = engine::Time::fixedDeltaTime();
    glm::vec3 velocity = transform().forward() * Speed * step;
    velocity += glm::vec3(engine::Random::Range(-Noise.x, Noise.x), engine::Random::Range(-Noise.y, Noise.y),
                          engine::Random::Range(-Noise.z, Noise.z));
    body->SetVelocity(velocity);
    if (Speed < SpeedMax) Speed += SpeedMult * step;
}

void WS_MoverMissile::Update() {
    // With LifeTime 5 and a shot at time 10 this holds from 14.5 on. Without a WS_Damage the
    // missile goes on steering until the pool takes it back.
    if (static_cast<float>(engine::Time::time()) >= timeCount + LifeTime - 0.5f) {
        if (WS_Damage* carrier = gameObject().GetComponent<WS_Damage>()) {
            carrier->Active();
            return;
        }
    }
    if (engine::GameObject* target = Target.get()) {
        engine::Transform& self = transform();
        const glm::vec3 here = self.position();
        const glm::vec3 there = target->transform().position();
        const glm::quat current = self.rotation();
        // LookAt serves only to work out the wanted rotation; the blend below overwrites it. With
        // Damping 3 and a frame of 0.02 s the missile turns 0.06 of the way, and the clamp keeps a
        // long frame from turning past the target.
        self.LookAt(there);
        const glm::quat wanted = self.rotation();
        self.SetRotation(glm::slerp(current, wanted, glm::clamp(engine::Time::deltaTime() * Damping, 0.0f, 1.0f)));
        const glm::vec3 to = there - here;
        const float distance = glm::length(to);
        const glm::vec3 dir = distance > 0.0f ? to / distance : glm::vec3(0.0f);
        // The cone is tested after the turn. A value of 0.5 is the cosine of 60 degrees, so a
        // target further off the nose than that is let go.
        if (glm::dot(dir, self.forward()) < TargetLockDirection) Target = engine::Handle<engine::GameObject>();
    }
    if (!Seeker) return;
    // The delay counts frames, not seconds: with DurationLock 40 the counter rises in 41 updates
    // and the first search comes in the 42nd.
    if (timetorock <= DurationLock) {
        ++timetorock;
    } else if (!locked && !Target) {
        Search();
    }
    // Clearing the flag when the target is lost lets a later frame search again.
    if (!Target) locked = false;
}

// Picks the nearest candidate over all tags together, since best is not restarted between them. If
// none qualifies, Target and locked stay as they were and the next Update searches again.
void WS_MoverMissile::Search() {
    ++searches_;
    const glm::vec3 here = transform().position();
    const glm::vec3 forward = transform().forward();
    float best = 2147483648.0f;
    engine::Engine& engine = engine::Engine::Current();
    for (const std::string& tag : TargetTag) {
        found_.clear();
        engine.FindAllWithTag(tag, found_);
        for (engine::GameObject* candidate : found_) {
            if (!candidate || candidate->IsDestroying()) continue;
            const glm::vec3 to = candidate->transform().position() - here;
            const float distance = glm::length(to);
            const glm::vec3 dir = distance > 0.0f ? to / distance : glm::vec3(0.0f);
            // The distance test is written as a negation so that a NaN distance is rejected too.
            if (glm::dot(dir, forward) < TargetLockDirection || !(distance < static_cast<float>(DistanceLock))) continue;
            locked = true;
            if (distance < best) {
                best = distance;
                Target = candidate;
            }
        }
    }
}

} // namespace game
