#pragma once
// When a soldier's shots go out: a reaction delay once a target is in view, then
// bursts of `burstLength` shots `shotInterval` apart with `burstPause` between bursts.
// While the target is out of view nothing is fired and the reaction delay stands
// still; a new target (Reset) has to be reacted to again.
#include "kits/soldiers/SoldierTuning.h"

namespace kits {

class BurstFire {
public:
    // Forgets the target: the next shot waits a whole reaction time and starts a burst.
    void Reset();
    // Advances by dt seconds of game time. `canFire`: a target is in view and in range.
    // Returns how many shots are due now (never more than one burst).
    int Tick(float dt, bool canFire, const SoldierTuning& tuning);

    bool reacting() const { return !reacted_; }
    int shotsLeftInBurst() const { return shotsLeft_; }

private:
    bool reacted_ = false;
    bool reactionStarted_ = false;
    float reactionLeft_ = 0.0f;
    float cooldown_ = 0.0f;
    int shotsLeft_ = 0;
};

} // namespace kits
