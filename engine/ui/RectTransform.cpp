/*
 * Computes a UI element's frame from its parent's frame, and passes the element's 2D scale through
 * to the object's transform. Layout keeps the rect unscaled and carries scaling separately as an
 * offset and a scale.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"

namespace engine {

glm::vec2 RectTransform::localScale() const {
    glm::vec3 s = transform().localScale();
    return {s.x, s.y};
}

void RectTransform::SetLocalScale(glm::vec2 scale) {
    glm::vec3 s = transform().localScale();
    // Depth scale is kept as it was.
    transform().SetLocalScale({scale.x, scale.y, s.z});
}

UiFrame RectTransform::Layout(const UiFrame& parent) const {
    const glm::vec2 pMin{parent.rect.x, parent.rect.y};
    const glm::vec2 pSize{parent.rect.width, parent.rect.height};
    const glm::vec2 aMin = pMin + pSize * anchorMin_;
    const glm::vec2 aMax = pMin + pSize * anchorMax_;
    const glm::vec2 size = (aMax - aMin) + sizeDelta_;
    // In an 800x600 parent at the origin, with centred anchors and pivot, size 100x100 and
    // position (10, 0), the pivot lands at (410, 300) and the rect's corner at (360, 250).
    const glm::vec2 pivotPos = aMin + (aMax - aMin) * pivot_ + anchoredPosition_;
    const glm::vec2 min = pivotPos - pivot_ * size;

    UiFrame f = parent;
    f.rect = Rect{min.x, min.y, size.x, size.y};
    // Scaling around the pivot: p -> pivot + s * (p - pivot), then the parent's map.
    const glm::vec2 s = localScale();
    // With scale 2 under an unscaled parent, a pivot at 410 gives offset -410, and -410 + 2 * 410
    // is 410 again, so the pivot stays put.
    f.offset = parent.offset + parent.scale * (glm::vec2(1.0f) - s) * pivotPos;
    f.scale = parent.scale * s;
    return f;
}

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_)
        .Field("anchoredPosition", &RectTransform::anchoredPosition_)
        .Field("sizeDelta", &RectTransform::sizeDelta_)
        .Field("pivot", &RectTransform::pivot_);
}

} // namespace engine
