#pragma once
// The immediate-mode GUI for OnGUI: controls at pixel rectangles, origin top left.
#include <string_view>

#include "engine/gui/GuiRecorder.h"

namespace engine {

class GUI {
public:
    static void Label(const Rect& rect, std::string_view text);
    static bool Button(const Rect& rect, std::string_view text);
    static void Box(const Rect& rect, std::string_view text = {});
    static void DrawTexture(const Rect& rect, const Sprite* sprite);
    static GuiStyle& skin();   // font size, alignment, text colour
    static void SetColor(const Color& color);
    static Color color();
};

} // namespace engine
