/*
 * Works out where an object lies on the screen. Of climbs to the root and then enters each object
 * on the way back down, so each frame builds on its parent's; CanvasRect and ScreenRect convert
 * the result to canvas units and pixels.
 */
#include "engine/ui/UiFrame.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

UiFrame UiFrame::Screen() {
    const EngineConfig& c = Engine::Current().Service<EngineConfig>();
    UiFrame f;
    // A negative configured size counts as 0.
    f.rect = Rect{0.0f, 0.0f, static_cast<float>(std::max(c.screenWidth, 0)), static_cast<float>(std::max(c.screenHeight, 0))};
    return f;
}

UiFrame UiFrame::Of(const GameObject& object) {
    const Transform* parent = object.transform().parent();
    UiFrame base = parent ? Of(parent->gameObject()) : Screen();
    return base.Enter(object);
}

UiFrame UiFrame::Enter(const GameObject& object) const {
    // Only the first canvas on the way down resets the frame; one nested inside it is laid out by
    // its RectTransform like any other object.
    if (!inCanvas) {
        if (const Canvas* canvas = object.GetComponent<Canvas>()) {
            // A top-most canvas covers the screen; its own RectTransform is not used.
            UiFrame screen = Screen();
            UiFrame f;
            f.inCanvas = true;
            f.scaleFactor = canvas->ScaleFactorFor(screen.rect.width, screen.rect.height);
            // 1920 pixels at a factor of 2 make a rect 960 units wide; ScreenRect multiplies the
            // factor back in.
            f.rect = Rect{0.0f, 0.0f, screen.rect.width / f.scaleFactor, screen.rect.height / f.scaleFactor};
            return f;
        }
    }
    if (const RectTransform* rt = object.GetComponent<RectTransform>()) return rt->Layout(*this);
    return *this;
}

Rect UiFrame::CanvasRect() const {
    glm::vec2 a = ToCanvas({rect.x, rect.y});
    glm::vec2 b = ToCanvas({rect.x + rect.width, rect.y + rect.height});
    // A negative scale swaps the corners: with scale -1, x from 0 to 10 maps to 0 and -10, which
    // gives x = -10 and width 10.
    glm::vec2 lo = glm::min(a, b);
    glm::vec2 hi = glm::max(a, b);
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect UiFrame::ScreenRect() const {
    Rect r = CanvasRect();
    return Rect{r.x * scaleFactor, r.y * scaleFactor, r.width * scaleFactor, r.height * scaleFactor};
}

} // namespace engine
