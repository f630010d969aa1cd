/*
 * Converts a finger's distance from the area's centre into two axis values and moves the knob to
 * match. Touches arrive through Follow, which works in screen pixels, limits the offset to a
 * radius, applies the dead zone and passes the result to Write. TouchEnded sends zero down the
 * same path and puts the knob back at the rest position read in Awake.
 */
#include "kits/touch/TouchJoystick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputState.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFrame.h"

namespace kits {

namespace {
// Pixels per layout unit inside an object's parent.
float PixelsPerUnit(const engine::GameObject& object) {
    const engine::Transform* parent = object.transform().parent();
    const engine::UiFrame f = parent ? engine::UiFrame::Of(parent->gameObject()) : engine::UiFrame::Screen();
    const float k = f.scaleFactor * f.scale.x;
    // Callers divide by this, so a scale near zero becomes 1.
    return std::fabs(k) > 1e-6f ? k : 1.0f;
}
} // namespace

void TouchJoystick::Reflect(engine::TypeBuilder<TouchJoystick>& t) {
    t.Field("horizontalAxis", &TouchJoystick::horizontalAxis)
        .Field("verticalAxis", &TouchJoystick::verticalAxis)
        .Field("movementRange", &TouchJoystick::movementRange)
        .Field("deadZone", &TouchJoystick::deadZone)
        .Field("knob", &TouchJoystick::knob);
}

void TouchJoystick::Awake() {
    if (engine::RectTransform* k = knob.get()) knobRest_ = k->anchoredPosition();
    Intern();
}

void TouchJoystick::Intern() {
    // Comparing the names lets an axis renamed at run time take effect on the next write.
    if (interned_ && internedH_ == horizontalAxis && internedV_ == verticalAxis) return;
    interned_ = true;
    internedH_ = horizontalAxis;
    internedV_ = verticalAxis;
    h_ = engine::InternName(horizontalAxis);
    v_ = engine::InternName(verticalAxis);
}

void TouchJoystick::Follow(glm::vec2 p) {
    const auto* area = GetComponent<engine::RectTransform>();
    if (!area) return;
    const engine::Rect r = area->ScreenRect();
    const glm::vec2 centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    // The range in pixels: the area's own scale applies, as it does to its image.
    const engine::UiFrame frame = engine::UiFrame::Of(gameObject());
    const float unitsToPixels = std::fabs(frame.scaleFactor * frame.scale.x);
    float radius = movementRange > 0.0f ? movementRange * unitsToPixels : 0.5f * std::min(r.width, r.height);
    // An area with no size would otherwise lead to a division by zero below.
    if (!(radius > 0.0f)) radius = 1.0f;

    glm::vec2 offset = p - centre;
    const float length = glm::length(offset);
    // Shortens the offset but keeps its direction: with radius 90, (120, 0) becomes (90, 0).
    if (length > radius) offset *= radius / length;
    glm::vec2 v = offset / radius;
    const float m = glm::length(v);
    // Staying below 1 keeps the divisor 1 - dz above zero.
    const float dz = std::clamp(deadZone, 0.0f, 0.99f);
    // This also catches m = 0, so the division by m below never sees it. With dz 0.2, a v of (0.6,
    // 0) is scaled by 0.4 / 0.8 / 0.6 and becomes (0.5, 0).
    if (m <= dz) v = glm::vec2(0.0f);
    else if (dz > 0.0f) v *= (m - dz) / (1.0f - dz) / m;
    Write(v);

    // Uses the limited offset from before the dead zone, so the knob moves even while the axes
    // read 0. Pixels are converted to the units of the knob's parent, whose scale may differ from
    // the area's.
    if (engine::RectTransform* k = knob.get()) k->SetAnchoredPosition(knobRest_ + offset / PixelsPerUnit(k->gameObject()));
}

void TouchJoystick::TouchEnded() {
    Write(glm::vec2(0.0f));
    if (engine::RectTransform* k = knob.get()) k->SetAnchoredPosition(knobRest_);
}

void TouchJoystick::Write(glm::vec2 v) {
    Intern();
    engine::InputState& input = Input();
    // Only changes are written, so keys or a script driving the same axes are not
    // overwritten every frame.
    if (v.x != value_.x || v.x != input.Axis(h_)) input.SetAxis(h_, v.x);
    if (v.y != value_.y || v.y != input.Axis(v_)) input.SetAxis(v_, v.y);
    value_ = v;
}

} // namespace kits
