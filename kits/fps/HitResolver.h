#pragma once
// Where a shot or a blast lands: a hit zone passes it on with its multiplier, a
// damage receiver (soldier, player, explosive object) takes it, and anything else
// that answers "ApplyDamage" (vehicles, helicopters) gets the amount scaled by
// `messageScale`, through the game's object-hit hook or that message.
#include "kits/combat/DamageInfo.h"

namespace engine {
class Collider;
class GameObject;
} // namespace engine

namespace kits {

class HitResolver {
public:
    enum class Outcome { Nothing, HitZone, Receiver, Message };

    static Outcome Deliver(engine::GameObject& hitObject, const DamageInfo& damage, float messageScale);
    // The object itself or its nearest ancestor with a component answering "ApplyDamage".
    static engine::GameObject* FindMessageTarget(engine::GameObject& object);
    // Hands `amount` to a message target: the game's object-hit hook when it takes it,
    // else the "ApplyDamage" message.
    static void SendDamage(engine::GameObject& target, float amount, const DamageInfo& damage);
};

} // namespace kits
