#pragma once
// Simple particles: emitted from the object's position at a rate over time or in
// bursts, moving with a start speed inside a cone along +Z, fading over their lifetime.
// Simulated headless too, in game time, with its own seeded randomness.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/random/RandomGenerator.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {

struct ParticleState {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
};

class ParticleSystem : public Component {
public:
    float rateOverTime = 10.0f;  // particles per second while playing
    float startLifetime = 1.0f;
    float startSpeed = 2.0f;
    float startSize = 0.1f;
    float coneAngle = 25.0f;     // degrees
    float gravity = 0.0f;        // multiplier of -9.81 m/s^2
    Color startColor = Color::White();
    int maxParticles = 500;
    bool playOnAwake = true;
    bool looping = true;
    float duration = 1.0f;       // seconds of emission when not looping

    void Play();
    void Stop();                 // stops emitting; live particles finish
    void Clear();
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<ParticleState>& particles() const { return particles_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Simulate(float dt);
    static void Reflect(TypeBuilder<ParticleSystem>& t);

private:
    void Spawn();
    std::vector<ParticleState> particles_;
    bool playing_ = false;
    float emitCarry_ = 0.0f;
    float elapsed_ = 0.0f;
    RandomGenerator random_;
};

} // namespace engine
