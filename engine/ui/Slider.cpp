/*
 * Holds a number within two limits, shows it by moving the anchors of a fill and a handle, and
 * reports changes. The setters note the old value, store the new setting and finish in Changed,
 * which clamps, redraws and then notifies. Content calls in onValueChanged run before the
 * listeners added in code.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float Slider::Clamp(float v) const {
    // The limits may be given in reverse, and std::clamp needs them in order.
    const float lo = std::min(minValue_, maxValue_);
    const float hi = std::max(minValue_, maxValue_);
    float out = std::clamp(v, lo, hi);
    if (wholeNumbers_) out = std::nearbyint(out);  // halves to even
    return out;
}

void Slider::Set(float v, bool notify) {
    // NaN and infinity are ignored, leaving the old value.
    if (!std::isfinite(v)) return;
    const float before = value();
    value_ = v;
    Changed(before, notify);
}

void Slider::Changed(float before, bool notify) {
    value_ = Clamp(value_);
    UpdateVisuals();
    // Compared after clamping: on a 0 to 1 slider standing at 1, setting 5 ends at 1 again and
    // notifies nobody.
    if (value_ == before || !notify) return;
    // Copied so that a listener which sets the slider again does not alter what the remaining ones
    // receive in this round.
    const float now = value_;
    onValueChanged.Invoke(MethodArg(now));
    for (size_t i = 0; i < listeners_.size(); ++i) {
        auto listener = listeners_[i];  // a copy: the listener may change the list
        listener(now);
    }
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetMinValue(float v) {
    if (!std::isfinite(v) || v == minValue_) return;
    // Must be read before the limit moves. Raising the minimum to 7 with the value at 5 moves the
    // value to 7 and notifies.
    const float before = value();
    minValue_ = v;
    Changed(before, true);
}

void Slider::SetMaxValue(float v) {
    if (!std::isfinite(v) || v == maxValue_) return;
    const float before = value();
    maxValue_ = v;
    Changed(before, true);
}

void Slider::SetWholeNumbers(bool v) {
    if (v == wholeNumbers_) return;
    const float before = value();
    wholeNumbers_ = v;
    Changed(before, true);
}

float Slider::normalizedValue() const {
    // Equal limits would divide by zero.
    if (minValue_ == maxValue_) return 0.0f;
    // Works for reversed limits too: from 10 down to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
    return std::clamp((value() - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    if (!std::isfinite(t)) return;
    t = std::clamp(t, 0.0f, 1.0f);
    // Going through SetValue applies whole-number rounding and notification as well.
    SetValue(minValue_ + (maxValue_ - minValue_) * t);
}

bool Slider::IsInteractable() const {
    return interactable_ && isActiveAndEnabled() && CanvasGroup::Resolve(gameObject()).interactable;
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    // The fill spans from the left edge to t; the handle below has both x anchors at t, so it
    // moves without stretching. Vertical anchors are left alone.
    if (RectTransform* fill = fillRect_.get()) {
        fill->SetAnchorMin({0.0f, fill->anchorMin().y});
        fill->SetAnchorMax({t, fill->anchorMax().y});
    }
    if (RectTransform* handle = handleRect_.get()) {
        handle->SetAnchorMin({t, handle->anchorMin().y});
        handle->SetAnchorMax({t, handle->anchorMax().y});
    }
}

void Slider::Reflect(TypeBuilder<Slider>& t) {
    t.Field("minValue", &Slider::minValue_)
        .Field("maxValue", &Slider::maxValue_)
        .Field("wholeNumbers", &Slider::wholeNumbers_)
        .Field("value", &Slider::value_)
        .Field("interactable", &Slider::interactable_)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Field("fillRect", &Slider::fillRect_)
        .Field("handleRect", &Slider::handleRect_)
        .Method("SetValue", &Slider::SetValue);
}

} // namespace engine
