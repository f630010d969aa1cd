#pragma once
// One thing the UI draws this frame; UiSystem::CollectDrawList emits them in
// drawing order (later items on top). Rects are in screen pixels with the origin
// at the BOTTOM LEFT and y up: a renderer with a top-left origin flips them
// (top = screenHeight - (rect.y + rect.height)).
#include <cstdint>
#include <string>

#include "engine/core/Color.h"
#include "engine/gui/GuiTypes.h"

namespace engine {

class Sprite;

struct UiDrawItem {
    enum class Kind : uint8_t { Quad, Text };
    enum class Fill : uint8_t { Horizontal, Vertical };

    Kind kind = Kind::Quad;
    Rect rect;                 // pixels, origin bottom-left, y up
    Color color;               // alpha already multiplied by the canvas groups

    // Quad: the sprite (null: a plain colour quad), tinted by color, cropped to fillAmount.
    const Sprite* sprite = nullptr;
    float fillAmount = 1.0f;   // 0..1
    Fill fillMethod = Fill::Horizontal;
    bool fillFromEnd = false;  // horizontal: from the right; vertical: from the top
    bool preserveAspect = false;

    // Text: UTF-8, wrapped at the rect's width when wrap is set.
    std::string text;
    float fontSize = 14.0f;    // pixels (canvas scale and element scale applied)
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    int fontStyle = 0;         // 0 normal, 1 bold, 2 italic, 3 bold and italic
};

} // namespace engine
