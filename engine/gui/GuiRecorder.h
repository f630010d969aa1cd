#pragma once
// Records what OnGUI draws each pass (labels, buttons, boxes, textures), so headless
// runs can inspect it and the desktop renderer can draw it. Strings keep their
// capacity between frames: a steady GUI does not allocate. The engine's own notice
// (such as "progress cannot be saved") is drawn last in every pass while it is set.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/gui/GuiTypes.h"

namespace engine {

class Sprite;

struct GuiStyle {
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Color textColor = Color::White();
};

struct GuiCommand {
    enum class Kind { Label, Button, Box, Texture };
    Kind kind = Kind::Label;
    Rect rect;
    std::string text;
    const Sprite* sprite = nullptr;
    GuiStyle style;
    Color color = Color::White();
};

class GuiRecorder {
public:
    void BeginPass(float screenWidth, float screenHeight, float pointerX, float pointerYFromBottom,
                   bool pointerReleased);
    // Adds the notice, if one is set, over everything else, and finishes the pass.
    void EndPass();

    GuiCommand& Add(GuiCommand::Kind kind, const Rect& rect, std::string_view text);
    // True when the pointer was released inside the rectangle in this frame.
    bool Clicked(const Rect& rect) const;

    // The commands of the last finished pass.
    const std::vector<GuiCommand>& Commands() const { return done_; }

    GuiStyle style;  // GUI.skin: font size, alignment and text colour for new commands
    Color color = Color::White();

    // A line shown at the top of the screen in every pass until cleared. Setting it
    // may allocate; drawing it does not.
    void SetNotice(std::string_view text) { notice_.assign(text.data(), text.size()); }
    void ClearNotice() { notice_.clear(); }
    const std::string& notice() const { return notice_; }

private:
    void AddNotice();

    std::vector<GuiCommand> building_;
    size_t used_ = 0;
    std::vector<GuiCommand> done_;
    std::string notice_;
    float screenWidth_ = 0;
    float pointerX_ = 0, pointerY_ = 0;
    bool released_ = false;
};

} // namespace engine
