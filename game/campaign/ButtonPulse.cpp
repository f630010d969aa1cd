/*
 * Scales the button along a cosine of the game time since it was enabled.
 */
#include "game/campaign/ButtonPulse.h"

#include <cmath>

#include "engine/core/ComponentReflect.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"

namespace game {

void ButtonPulse::Reflect(engine::TypeBuilder<ButtonPulse>& t) {
    t.Field("amount", &ButtonPulse::amount).Field("rate", &ButtonPulse::rate);
}

void ButtonPulse::OnEnable() {
    // OnDisable puts this scale back, so enabling again in mid-pulse does not take a grown scale
    // as the rest scale.
    baseScale_ = transform().localScale();
    startedAt_ = engine::Time::time();
}

void ButtonPulse::OnDisable() { transform().SetLocalScale(baseScale_); }

void ButtonPulse::Update() {
    constexpr double kTwoPi = 6.283185307179586;
    // At rate 1.5, a third of a second is half a turn: the cosine is -1, growth is the full 0.12
    // and the scale 1.12.
    const double phase = (engine::Time::time() - startedAt_) * rate * kTwoPi;
    // 0 .. amount and back, starting from the rest scale.
    const float grow = amount * static_cast<float>(0.5 - 0.5 * std::cos(phase));
    transform().SetLocalScale(baseScale_ * (1.0f + grow));
}

} // namespace game
