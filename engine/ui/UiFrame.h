#pragma once
// Where a UI element's layout lives and how it maps to the canvas and the screen.
// Each element is laid out in its parent's layout space; the element's scale
// (its transform's localScale) then maps its own layout space around its pivot,
// so a scaled panel scales its children too. Canvas units and pixels both have
// the origin at the bottom left, y up.
#include <glm/glm.hpp>

#include "engine/gui/GuiTypes.h"

namespace engine {

class GameObject;

struct UiFrame {
    Rect rect;                    // the element's layout rect in its own layout space
    glm::vec2 scale{1.0f};        // layout space -> canvas units: offset + scale * p
    glm::vec2 offset{0.0f};
    float scaleFactor = 1.0f;     // canvas units -> pixels
    bool inCanvas = false;

    // Outside any canvas: the whole screen in pixels.
    static UiFrame Screen();
    // The frame of an object, resolved from its root.
    static UiFrame Of(const GameObject& object);
    // The frame of `object`, a child of the object this frame belongs to. A top-most
    // Canvas spans the screen in canvas units; a RectTransform lays out inside this
    // rect; any other object shares this frame.
    UiFrame Enter(const GameObject& object) const;

    glm::vec2 ToCanvas(glm::vec2 p) const { return offset + scale * p; }
    Rect CanvasRect() const;  // the rect with every scale applied, in canvas units
    Rect ScreenRect() const;  // the same in pixels
};

} // namespace engine
