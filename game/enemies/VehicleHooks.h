#pragma once
// The first-person kit's shots and blasts on the game's vehicles: a hit or blast that
// reaches an object with an Enemy_VahicleController or a HeliController is applied
// to it (the kit has already halved a weapon hit and scaled a blast by its falloff);
// the helicopter is given the attacker's position (the blast's centre without one).
namespace engine {
class GameObject;
}

namespace kits {
struct DamageInfo;
}

namespace game {

class VehicleHooks {
public:
    // Adds the handler to the kit's hooks installed so far.
    static void Install();
    static bool OnObjectHit(engine::GameObject& target, float amount, const kits::DamageInfo& damage);
};

} // namespace game
