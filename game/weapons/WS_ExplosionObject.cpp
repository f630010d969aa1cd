/*
 * Throws debris out of an explosion when the object is enabled. OnEnable plays a sound, then takes
 * Num pieces from the weapon pool, each with a random offset, rotation, size and push, and books
 * each one's release after LifeTimeObject. Without a Prefab only the sound is played and
 * piecesThrown_ stays 0.
 */
#include "game/weapons/WS_ExplosionObject.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/audio/AudioClipCodec.h"
#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/physics/components/Rigidbody.h"
#include "engine/random/Random.h"
#include "game/weapons/WeaponPool.h"

namespace game {

namespace {

// A uniformly random rotation (Shoemake's method).
glm::quat DebrisRotation() {
    const float u1 = engine::Random::value(), u2 = engine::Random::value(), u3 = engine::Random::value();
    const float twoPi = 6.28318530718f;
    // The squares of a and b add up to 1, so the quaternion already has unit length and normalize
    // only removes rounding: u1 = 0.25 gives a = 0.866 and b = 0.5.
    const float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return glm::normalize(glm::quat(b * std::cos(twoPi * u3), a * std::sin(twoPi * u2), a * std::cos(twoPi * u2),
                                    b * std::sin(twoPi * u3)));
}

// Either sign is possible, so a Force component of 200 gives a push between -200 and 200 along
// that axis.
float DebrisJitter(float amplitude) { return engine::Random::Range(-amplitude, amplitude); }

} // namespace

void WS_ExplosionObject::Reflect(engine::TypeBuilder<WS_ExplosionObject>& t) {
    t.Field("Force", &WS_ExplosionObject::Force)
        .Field("Prefab", &WS_ExplosionObject::Prefab)
        .Field("Num", &WS_ExplosionObject::Num)
        .Field("Scale", &WS_ExplosionObject::Scale)
        .Field("Sounds", &WS_ExplosionObject::Sounds)
        .Field("LifeTimeObject", &WS_ExplosionObject::LifeTimeObject)
        .Field("RandomScale", &WS_ExplosionObject::RandomScale);
}

// The random draw excludes its upper bound: with Scale 4 the pieces are 1, 2 or 3 in size, while
// without RandomScale they are all 4.
int WS_ExplosionObject::PieceScale() const { return RandomScale ? engine::Random::Range(1, Scale) : Scale; }

void WS_ExplosionObject::Awake() { speaker_.Attach(gameObject()); }

void WS_ExplosionObject::OnEnable() {
    const glm::vec3 centre = transform().position();
    speaker_.PlayAny(Sounds);
    piecesThrown_ = 0;
    if (!Prefab) return;
    for (int i = 0; i < Num; ++i) {
        // Whole tenths, upper bound excluded: x and z run from -1.0 to 0.9, y from -1.0 to 1.9, so
        // the debris starts mostly above the centre.
        const glm::vec3 offset(static_cast<float>(engine::Random::Range(-10, 10)) / 10.0f,
                               static_cast<float>(engine::Random::Range(-10, 20)) / 10.0f,
                               static_cast<float>(engine::Random::Range(-10, 10)) / 10.0f);
        engine::GameObject* piece = WeaponPool::Take(Prefab, centre + offset, DebrisRotation());
        if (!piece) continue;
        const int scale = PieceScale();
        lastScale_ = scale;
        // Sized between Take and Wake, so the piece has its final scale when it is woken. A value
        // below 1 leaves the scale it came with.
        if (scale >= 1) piece->transform().SetLocalScale(glm::vec3(static_cast<float>(scale)));
        WeaponPool::Wake(*piece);
        WeaponPool::Release(*piece, LifeTimeObject);
        // A piece without a rigid body gets no push but still counts as thrown.
        if (auto* body = piece->GetComponent<engine::Rigidbody>())
            body->AddForce(glm::vec3(DebrisJitter(Force.x), DebrisJitter(Force.y), DebrisJitter(Force.z)));
        ++piecesThrown_;
    }
}

} // namespace game
