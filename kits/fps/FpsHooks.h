#pragma once
// Where the first-person kit calls back into the game. The game installs one set of
// hooks (FpsHooks::Install; every new engine starts with none); an empty member means "nothing to call", and with
// no hooks at all the kit plays on its own: the player loses hit points and dies once,
// thrown grenades are not counted, contacts and the aim state are not reported.
#include <functional>
#include <memory>

#include "engine/core/ProcessState.h"
#include "kits/combat/DamageInfo.h"

namespace engine {
class GameObject;
}

namespace kits {

class FPSPlayer;

struct FpsHooks {
    // A hit on the player. Return true when the game has applied the hit itself
    // (its own rules: armour, mission over, respawn); false lets the kit lower the
    // hit points and report a death through onPlayerDied.
    std::function<bool(FPSPlayer&, const DamageInfo&)> onPlayerHit;
    // The kit's own damage took the player below 1 hit point (once per life).
    std::function<void(FPSPlayer&, const DamageInfo&)> onPlayerDied;
    // A grenade left the hand (after the pull; an interrupted pull throws nothing).
    std::function<void()> onGrenadeThrown;
    // The aim ray moved onto or off a target ("Flesh", "HitBox", "Metal", hit zones).
    std::function<void(FPSPlayer&, bool onTarget)> onAimTargetChanged;
    // The player's body began touching, keeps touching (every physics step) or
    // stopped touching another object.
    std::function<void(FPSPlayer&, engine::GameObject&)> onContactBegin;
    std::function<void(FPSPlayer&, engine::GameObject&)> onContactStay;
    std::function<void(FPSPlayer&, engine::GameObject&)> onContactEnd;
    // A shot or blast reached an object that is neither a hit zone nor a damage
    // receiver but answers "ApplyDamage" (the game's vehicles): `target` is that object
    // and `amount` what the message would carry. Return true when the game has applied
    // the hit itself; false (or no hook) sends the message.
    std::function<bool(engine::GameObject& target, float amount, const DamageInfo&)> onObjectHit;

    // The installed hooks (all empty when none are installed). Callers hold on to the
    // pointer while they call, so a hook may install other hooks safely.
    static std::shared_ptr<const FpsHooks> Current();
    static void Install(FpsHooks hooks);
    static void Clear();
};

} // namespace kits
