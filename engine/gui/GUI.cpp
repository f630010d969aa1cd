/*
 * Each static call appends one command to the engine's GuiRecorder, which also holds the current
 * skin and colour, so nothing is drawn here and a style change affects only later controls.
 */
#include "engine/gui/GUI.h"

#include "engine/core/Engine.h"
#include "engine/gui/GuiRecorder.h"

namespace engine {

namespace {
GuiRecorder& Recorder() { return Engine::Current().Service<GuiRecorder>(); }
} // namespace

void GUI::Label(const Rect& r, std::string_view text) { Recorder().Add(GuiCommand::Kind::Label, r, text); }

bool GUI::Button(const Rect& r, std::string_view text) {
    Recorder().Add(GuiCommand::Kind::Button, r, text);
    // Tests the pointer against this rectangle alone, so overlapping buttons can both report a
    // click.
    return Recorder().Clicked(r);
}

void GUI::Box(const Rect& r, std::string_view text) { Recorder().Add(GuiCommand::Kind::Box, r, text); }

void GUI::DrawTexture(const Rect& r, const Sprite* sprite) {
    if (!sprite) return;
    // Add resets the sprite to null, so it is set afterwards, on the returned reference.
    Recorder().Add(GuiCommand::Kind::Texture, r, {}).sprite = sprite;
}

GuiStyle& GUI::skin() { return Recorder().style; }
void GUI::SetColor(const Color& c) { Recorder().color = c; }
Color GUI::color() { return Recorder().color; }

} // namespace engine
