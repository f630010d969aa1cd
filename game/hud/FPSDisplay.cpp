/*
 * Averages the unscaled frame time in Update and formats that average into a reused string in
 * OnGUI. Awake settles through SingleCopy whether this component stays, and OnGUI tests the same
 * _instance handle before drawing.
 */
#include "game/hud/FPSDisplay.h"

#include <cmath>

#include "engine/app/Application.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/SingleCopy.h"
#include "engine/format/Format.h"
#include "engine/gui/GUI.h"
#include "engine/time/Time.h"

namespace game {

namespace {
constexpr engine::Color kTextColor{0.0f, 0.0f, 0.5f, 1.0f};
constexpr const char* kPattern = "{0:0.0} ms ({1:0.} fps)";
} // namespace

void FPSDisplay::Reflect(engine::TypeBuilder<FPSDisplay>& t) {
    t.Field("deltaTime", &FPSDisplay::deltaTime)
        .StaticField("_instance", _instance)
        .StaticField("isCreated", isCreated);
}

void FPSDisplay::Awake() {
    if (!engine::SingleCopy<FPSDisplay>::Keep(*this, _instance, isCreated)) return;
    text_.reserve(64);
}

// Exponential smoothing from 0: with a steady 0.020 s frame the average is 0.002 after one update
// and 0.0038 after two, so the read-out starts low and climbs.
void FPSDisplay::Update() { deltaTime += (engine::Time::unscaledDeltaTime() - deltaTime) * kSmoothing; }

void FPSDisplay::OnGUI() {
    // A copy that is removing itself draws nothing in its last frame.
    if (_instance.get().get() != this) return;
    const int w = engine::Screen::width();
    const int h = engine::Screen::height();
    // Integer arithmetic: a height of 1080 gives 2160 / 100 = 21.
    const int size = h * 2 / 100;
    // Before the first frame time is known there is no rate to show.
    const double fps = deltaTime > 0.0f ? 1.0 / deltaTime : 0.0;
    engine::Format::CustomInto(text_, kPattern, {deltaTime * 1000.0, fps});

    engine::GuiStyle& skin = engine::GUI::skin();
    // skin is a reference to shared state, so the copy lets the last line restore it for whatever
    // draws next.
    const engine::GuiStyle saved = skin;
    skin = engine::GuiStyle{size, engine::TextAnchor::UpperLeft, kTextColor};
    engine::GUI::Label(engine::Rect{0.0f, 0.0f, static_cast<float>(w), static_cast<float>(size)}, text_);
    skin = saved;
}

} // namespace game
