/*
 * Maps normalised time to eased progress and converts curves to and from their names. Evaluate
 * settles both ends first, so the curve formulas only see t strictly between 0 and 1. A NaN time
 * fails the first test and gives 0.
 */
#include "kits/tween/Easing.h"

namespace kits {

float Easing::Evaluate(Ease ease, float t) {
    // The ends are exact whatever rounding the curve formula does.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    constexpr float c1 = kBackOvershoot;
    constexpr float c2 = c1 * 1.525f;
    constexpr float c3 = c1 + 1.0f;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::EaseInQuad: return t * t;
    case Ease::EaseOutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::EaseInOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::EaseInCubic: return t * t * t;
    case Ease::EaseOutCubic: {
        const float u = 1.0f - t;
        return 1.0f - u * u * u;
    }
    case Ease::EaseInOutCubic: {
        if (t < 0.5f) return 4.0f * t * t * t;
        const float u = 1.0f - t;
        return 1.0f - 4.0f * u * u * u;
    }
    case Ease::EaseInBack: return c3 * t * t * t - c1 * t * t;
    // Passes the target and comes back: at t = 0.5, u is -0.5 and the result is about 1.088.
    case Ease::EaseOutBack: {
        const float u = t - 1.0f;
        return 1.0f + c3 * u * u * u + c1 * u * u;
    }
    case Ease::EaseInOutBack: {
        if (t < 0.5f) {
            const float s = 2.0f * t;
            return s * s * ((c2 + 1.0f) * s - c2) / 2.0f;
        }
        // s runs from -1 to 0 here; at t = 0.5 this gives (-1 + 2) / 2 = 0.5, where the first half
        // also ends.
        const float s = 2.0f * t - 2.0f;
        return (s * s * ((c2 + 1.0f) * s + c2) + 2.0f) / 2.0f;
    }
    }
    // Reached only by a value outside the enum, which runs as linear; Name falls back the same
    // way.
    return t;
}

const char* Easing::Name(Ease ease) {
    for (const auto& n : EnumNames(ease))
        if (n.value == ease) return n.name;
    return "Linear";
}

bool Easing::FromName(std::string_view name, Ease& out) { return engine::EnumFromName(name, out); }

} // namespace kits
