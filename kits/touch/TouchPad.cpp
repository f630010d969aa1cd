/*
 * Turns finger drags into values on two named input axes. Each touch callback ends in Write, which
 * refreshes the cached axis ids before it sets the axes, while last_ carries the finger's point
 * from one callback to the next.
 */
#include "kits/touch/TouchPad.h"

#include "engine/core/ComponentReflect.h"
#include "engine/input/InputState.h"

namespace kits {

void TouchPad::Reflect(engine::TypeBuilder<TouchPad>& t) {
    t.Field("horizontalAxis", &TouchPad::horizontalAxis)
        .Field("verticalAxis", &TouchPad::verticalAxis)
        .Field("sensitivity", &TouchPad::sensitivity);
}

void TouchPad::Awake() { Intern(); }

void TouchPad::Intern() {
    // The names are public fields that can change after Awake, so the ids are looked up again
    // whenever either differs.
    if (interned_ && internedH_ == horizontalAxis && internedV_ == verticalAxis) return;
    interned_ = true;
    internedH_ = horizontalAxis;
    internedV_ = verticalAxis;
    h_ = engine::InternName(horizontalAxis);
    v_ = engine::InternName(verticalAxis);
}

void TouchPad::TouchBegan(glm::vec2 p) {
    last_ = p;
    Write(glm::vec2(0.0f));
}

void TouchPad::TouchMoved(glm::vec2 p) {
    // Needs the previous point, so last_ is updated afterwards: x from 100 to 110 at sensitivity
    // 0.1 writes 1.
    Write((p - last_) * sensitivity);
    last_ = p;
}

void TouchPad::TouchEnded() { Write(glm::vec2(0.0f)); }

void TouchPad::Write(glm::vec2 d) {
    Intern();
    engine::InputState& input = Input();
    // Skipped only when the last write and the live axis both hold this value, so a change made by
    // another writer is overwritten.
    if (d.x != delta_.x || d.x != input.Axis(h_)) input.SetAxis(h_, d.x);
    if (d.y != delta_.y || d.y != input.Axis(v_)) input.SetAxis(v_, d.y);
    delta_ = d;
}

} // namespace kits
