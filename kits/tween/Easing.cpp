#include "kits/tween/Easing.h"

#include <cctype>

namespace kits {

namespace {

constexpr const char* kNames[Easing::kCount] = {
    "Linear",     "EaseInQuad", "EaseOutQuad", "EaseInOutQuad", "EaseInCubic",
    "EaseOutCubic", "EaseInOutCubic", "EaseInBack", "EaseOutBack", "EaseInOutBack",
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

} // namespace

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
    case Ease::EaseOutBack: {
        const float u = t - 1.0f;
        return 1.0f + c3 * u * u * u + c1 * u * u;
    }
    case Ease::EaseInOutBack: {
        if (t < 0.5f) {
            const float s = 2.0f * t;
            return s * s * ((c2 + 1.0f) * s - c2) / 2.0f;
        }
        const float s = 2.0f * t - 2.0f;
        return (s * s * ((c2 + 1.0f) * s + c2) + 2.0f) / 2.0f;
    }
    }
    return t;
}

const char* Easing::Name(Ease ease) {
    const int i = static_cast<int>(ease);
    return i >= 0 && i < kCount ? kNames[i] : "Linear";
}

bool Easing::FromName(std::string_view name, Ease& out) {
    for (int i = 0; i < kCount; ++i) {
        if (SameIgnoringCase(name, kNames[i])) {
            out = static_cast<Ease>(i);
            return true;
        }
    }
    return false;
}

} // namespace kits
