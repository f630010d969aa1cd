#include "engine/gui/GUI.h"

#include "engine/core/Engine.h"
#include "engine/gui/GuiRecorder.h"

namespace engine {

namespace {
GuiRecorder& G() { return Engine::Current().Service<GuiRecorder>(); }
} // namespace

void GUI::Label(const Rect& r, std::string_view text) { G().Add(GuiCommand::Kind::Label, r, text); }

bool GUI::Button(const Rect& r, std::string_view text) {
    G().Add(GuiCommand::Kind::Button, r, text);
    return G().Clicked(r);
}

void GUI::Box(const Rect& r, std::string_view text) { G().Add(GuiCommand::Kind::Box, r, text); }

void GUI::DrawTexture(const Rect& r, const Sprite* sprite) {
    if (!sprite) return;
    G().Add(GuiCommand::Kind::Texture, r, {}).sprite = sprite;
}

GuiStyle& GUI::skin() { return G().style; }
void GUI::SetColor(const Color& c) { G().color = c; }
Color GUI::color() { return G().color; }

} // namespace engine
