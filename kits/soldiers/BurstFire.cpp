#include "kits/soldiers/BurstFire.h"

#include <algorithm>

namespace kits {

void BurstFire::Reset() {
    reacted_ = false;
    reactionStarted_ = false;
    reactionLeft_ = 0.0f;
    cooldown_ = 0.0f;
    shotsLeft_ = 0;
}

int BurstFire::Tick(float dt, bool canFire, const SoldierTuning& tuning) {
    if (!(dt > 0.0f)) dt = 0.0f;
    cooldown_ -= dt;
    if (!canFire) {
        cooldown_ = std::max(cooldown_, 0.0f);
        return 0;
    }
    if (!reacted_) {
        if (!reactionStarted_) {
            reactionStarted_ = true;
            reactionLeft_ = std::max(tuning.reactionTime, 0.0f);
            // The frame that spots the target does not count towards the delay.
            if (reactionLeft_ > 0.0f) {
                cooldown_ = 0.0f;
                return 0;
            }
        } else {
            reactionLeft_ -= dt;
        }
        if (reactionLeft_ > 1e-6f) {
            cooldown_ = 0.0f;
            return 0;
        }
        reacted_ = true;
        cooldown_ = 0.0f;
    }
    const int burst = std::max(tuning.burstLength, 1);
    int fired = 0;
    float lastDelay = 0.0f;
    while (cooldown_ <= 1e-6f && fired < burst) {
        if (shotsLeft_ <= 0) shotsLeft_ = burst;
        --shotsLeft_;
        ++fired;
        lastDelay = shotsLeft_ > 0 ? std::max(tuning.shotInterval, 0.0f) : std::max(tuning.burstPause, 0.0f);
        cooldown_ += lastDelay;
    }
    // A long frame leaves no backlog: the next shot keeps its spacing from this one.
    if (cooldown_ <= 1e-6f) cooldown_ = lastDelay;
    return fired;
}

} // namespace kits
