#pragma once
// Easing curves for tweens: a normalised time t in 0..1 maps to a progress that
// starts at 0 and ends exactly at 1 (back curves overshoot on the way).
#include <string_view>

#include "engine/registry/EnumName.h"

namespace kits {

enum class Ease {
    Linear = 0,
    EaseInQuad = 1,
    EaseOutQuad = 2,
    EaseInOutQuad = 3,
    EaseInCubic = 4,
    EaseOutCubic = 5,
    EaseInOutCubic = 6,
    EaseInBack = 7,
    EaseOutBack = 8,
    EaseInOutBack = 9,
};

class Easing {
public:
    // The usual overshoot of the back curves (about 10% past the target).
    static constexpr float kBackOvershoot = 1.70158f;
    static constexpr int kCount = 10;

    // Progress at normalised time t (clamped to 0..1); 0 at t = 0 and 1 at t = 1.
    static float Evaluate(Ease ease, float t);

    static const char* Name(Ease ease);
    // Accepts the names above in any letter case ("EaseOutBack", "easeOutBack").
    static bool FromName(std::string_view name, Ease& out);
};

// In content an easing is its name ("EaseOutBack", any letter case) or its number.
constexpr auto EnumNames(Ease) {
    using enum Ease;
    return std::to_array<engine::EnumName<Ease>>({{"Linear", Linear},
                                                  {"EaseInQuad", EaseInQuad},
                                                  {"EaseOutQuad", EaseOutQuad},
                                                  {"EaseInOutQuad", EaseInOutQuad},
                                                  {"EaseInCubic", EaseInCubic},
                                                  {"EaseOutCubic", EaseOutCubic},
                                                  {"EaseInOutCubic", EaseInOutCubic},
                                                  {"EaseInBack", EaseInBack},
                                                  {"EaseOutBack", EaseOutBack},
                                                  {"EaseInOutBack", EaseInOutBack}});
}

} // namespace kits
