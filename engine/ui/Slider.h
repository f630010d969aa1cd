#pragma once
// A value between minValue and maxValue (either may be the larger), rounded to
// whole numbers when asked. Changing it through SetValue (or a pointer drag across
// the slider's rect, left = min) calls onValueChanged with the new value, then the
// listeners added in code. When set, fillRect's right anchor and handleRect's
// anchors follow the normalised value.
#include <functional>
#include <vector>

#include "engine/core/CallList.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {

class RectTransform;

class Slider : public Component {
public:
    Slider() : onValueChanged(true) {}

    void OnEnable() override { UpdateVisuals(); }

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    // Changing the range or rounding re-clamps the value and notifies when it moves.
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool v);

    float value() const { return Clamp(value_); }
    void SetValue(float v);             // notifies when the value changes
    void SetValueWithoutNotify(float v);
    // 0 at minValue, 1 at maxValue.
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; }
    // interactable, enabled in an active object, and allowed by the canvas groups.
    bool IsInteractable() const;

    void AddListener(std::function<void(float)> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }

    // Content calls; a float method without "arg" receives the value.
    CallList onValueChanged;

    static void Reflect(TypeBuilder<Slider>& t);

private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void Changed(float before, bool notify);
    void UpdateVisuals();

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
    bool interactable_ = true;
    Handle<RectTransform> fillRect_;
    Handle<RectTransform> handleRect_;
    std::vector<std::function<void(float)>> listeners_;
};

} // namespace engine
