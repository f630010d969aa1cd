#pragma once
// What a hit carries between the kits: the player, soldiers, hit zones and explosive
// objects all take damage in this one form.
#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace kits {

enum class DamageKind { Bullet = 0, Explosion = 1, Melee = 2, Fall = 3, Other = 4 };

struct DamageInfo {
    float amount = 0.0f;
    engine::Handle<engine::GameObject> attacker;  // may be none (a world explosion)
    DamageKind kind = DamageKind::Bullet;
    std::string killerName;                       // set by deathmatch bullets, else empty
    glm::vec3 point{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

// Implemented by components that take kit damage (the player, a soldier's health,
// an explosive object). Hit zones forward to the nearest receiver above them.
class DamageReceiver {
public:
    virtual ~DamageReceiver() = default;
    virtual void TakeDamage(const DamageInfo& damage) = 0;
    virtual bool IsDead() const = 0;
};

} // namespace kits
