#pragma once
// How a tween runs: its curve, a wait before it starts, which clock it follows and
// what to call when it reaches its target.
#include <functional>

#include "kits/tween/Easing.h"

namespace kits {

struct TweenOptions {
    Ease ease = Ease::Linear;
    float delay = 0.0f;      // seconds on the tween's own clock before it starts
    bool realTime = false;   // unscaled time: keeps running while the game is paused
    std::function<void()> onComplete = nullptr;  // after the target value has been set
};

} // namespace kits
