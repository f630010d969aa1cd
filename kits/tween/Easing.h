#pragma once
// Easing curves for tweens: a normalised time t in 0..1 maps to a progress that
// starts at 0 and ends exactly at 1 (back curves overshoot on the way).
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/registry/FieldCodec.h"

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

} // namespace kits

namespace engine {

// In content an easing is its name ("EaseOutBack") or its number.
template <>
struct FieldCodec<kits::Ease> {
    static const char* What() { return "an easing name (Linear, EaseOutQuad, EaseOutBack, ...) or its number"; }
    static const char* Plural() { return "easing names"; }
    static void Read(kits::Ease& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
        if (j.is_string()) {
            if (!kits::Easing::FromName(j.get<std::string>(), v)) ctx.Fail(at, std::string("expected ") + What());
            return;
        }
        if (j.is_number_integer()) {
            const auto n = j.get<long long>();
            if (n < 0 || n >= kits::Easing::kCount) ctx.Fail(at, std::string("expected ") + What());
            v = static_cast<kits::Ease>(n);
            return;
        }
        ctx.Fail(at, std::string("expected ") + What());
    }
    static std::string Print(kits::Ease v) { return kits::Easing::Name(v); }
};

} // namespace engine
