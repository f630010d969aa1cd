#pragma once
// The layout rect of a UI element, placed inside its parent's rect (the nearest
// ancestor RectTransform, or the canvas):
//   anchor rect    = lerp(parent min, parent max, anchorMin .. anchorMax)
//   size           = anchor rect size + sizeDelta
//   pivot position = lerp(anchor rect min, max, pivot) + anchoredPosition
//   rect min       = pivot position - pivot * size
// The object's transform localScale (x, y) scales the element and its children
// around the pivot. The transform's position is not used by UI layout.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/gui/GuiTypes.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "engine/ui/UiFrame.h"

namespace engine {

class RectTransform : public Component {
public:
    glm::vec2 anchorMin() const { return anchorMin_; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    glm::vec2 anchoredPosition() const { return anchoredPosition_; }
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    glm::vec2 pivot() const { return pivot_; }
    void SetAnchorMin(glm::vec2 v) { anchorMin_ = v; }
    void SetAnchorMax(glm::vec2 v) { anchorMax_ = v; }
    void SetAnchoredPosition(glm::vec2 v) { anchoredPosition_ = v; }
    void SetSizeDelta(glm::vec2 v) { sizeDelta_ = v; }
    void SetPivot(glm::vec2 v) { pivot_ = v; }
    // Scale lives on the transform; these are shorthands for tweens.
    glm::vec2 localScale() const;
    void SetLocalScale(glm::vec2 scale);

    // The unscaled layout rect in the parent's layout space.
    Rect rect() const { return UiFrame::Of(gameObject()).rect; }
    // As drawn and hit-tested (every scale applied), in canvas units and in pixels;
    // both with the origin at the bottom left.
    Rect CanvasRect() const { return UiFrame::Of(gameObject()).CanvasRect(); }
    Rect ScreenRect() const { return UiFrame::Of(gameObject()).ScreenRect(); }

    // This element's frame inside its parent's frame.
    UiFrame Layout(const UiFrame& parent) const;

    static void Reflect(TypeBuilder<RectTransform>& t);

private:
    glm::vec2 anchorMin_{0.5f, 0.5f};
    glm::vec2 anchorMax_{0.5f, 0.5f};
    glm::vec2 anchoredPosition_{0.0f, 0.0f};
    glm::vec2 sizeDelta_{100.0f, 100.0f};
    glm::vec2 pivot_{0.5f, 0.5f};
};

} // namespace engine
