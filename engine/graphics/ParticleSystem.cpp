/*
 * Particles live in a flat, unordered vector. Play and Stop only switch continuous emission, while
 * Simulate ages and moves what exists and then spawns what the rate calls for. Emit bypasses that
 * switch, but both routes end in Spawn, which enforces maxParticles. Awake seeds the random stream
 * that Spawn draws from.
 */
#include "engine/graphics/ParticleSystem.h"

#include <cmath>

#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/GraphicsRegistry.h"

namespace engine {

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("coneAngle", &ParticleSystem::coneAngle)
        .Field("gravity", &ParticleSystem::gravity)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("looping", &ParticleSystem::looping)
        .Field("duration", &ParticleSystem::duration)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop)
        .Method("Clear", &ParticleSystem::Clear)
        .Method("Emit", &ParticleSystem::Emit);
}

void ParticleSystem::Awake() {
    // Seeded from the run's seed and this object's name, so runs repeat exactly.
    uint64_t h = Engine::Current().Service<EngineConfig>().seed * 1000003u;
    // Order-dependent hash that wraps in unsigned arithmetic; the cast keeps non-ASCII bytes from
    // being sign-extended. Objects sharing a name get the same seed.
    for (char c : gameObject().name()) h = h * 131u + static_cast<unsigned char>(c);
    random_.Seed(h);
    // A negative maximum would become a huge size_t without the clamp.
    particles_.reserve(static_cast<size_t>(std::max(0, maxParticles)));
}

void ParticleSystem::OnEnable() {
    Engine::Current().Service<GraphicsRegistry>().particles.Add(this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Engine::Current().Service<GraphicsRegistry>().particles.Remove(this);
    // Particles are kept, not cleared, so they resume from where they were once the system is
    // enabled again.
    playing_ = false;
}

void ParticleSystem::Play() {
    playing_ = true;
    // Restarts the duration, so a non-looping system emits for its full time again.
    elapsed_ = 0.0f;
}

void ParticleSystem::Stop() { playing_ = false; }
void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn();
}

void ParticleSystem::Spawn() {
    // At the limit the request is dropped before any random draw, so it does not advance the
    // random stream.
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    float cone = glm::radians(coneAngle) * random_.Value();
    float around = 6.2831853f * random_.Value();
    // A unit vector tilted by cone away from +Z and turned by around; a cone of 0 gives (0, 0, 1).
    glm::vec3 local(std::sin(cone) * std::cos(around), std::sin(cone) * std::sin(around), std::cos(cone));
    ParticleState p;
    p.position = transform().position();
    p.velocity = transform().rotation() * local * startSpeed;
    p.lifetime = startLifetime;
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f) return;
    for (size_t i = 0; i < particles_.size();) {
        ParticleState& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and i stays put, so the moved one is still processed
            // in this step.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Velocity changes before position, so the new speed already counts in this step.
        p.velocity.y -= 9.81f * gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    // Comes after the movement loop, so live particles finish after Stop.
    if (!playing_) return;
    elapsed_ += dt;
    if (!looping && elapsed_ > duration) {
        playing_ = false;
        return;
    }
    // The fraction carries over between steps: at rate 10 and dt 0.016 each step adds 0.16, the
    // seventh reaches 1.12, spawns one and leaves 0.12.
    emitCarry_ += rateOverTime * dt;
    while (emitCarry_ >= 1.0f) {
        emitCarry_ -= 1.0f;
        Spawn();
    }
}

} // namespace engine
