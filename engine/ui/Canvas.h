#pragma once
// The root of a UI tree. A top-most canvas covers the whole screen (both screen-space
// modes lay out the same here) in canvas units: pixels divided by the scale factor,
//   exp(lerp(log(screenW / refW), log(screenH / refH), matchWidthOrHeight)).
// A canvas below another one lays out like any element and takes the top one's
// scale. Canvases draw by sortingOrder (higher on top), then in hierarchy order.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/registry/EnumName.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {

class Canvas : public Component {
public:
    enum RenderMode { kScreenSpaceOverlay = 0, kScreenSpaceCamera = 1 };
    friend constexpr auto EnumNames(RenderMode) {
        return std::to_array<EnumName<RenderMode>>(
            {{"ScreenSpaceOverlay", kScreenSpaceOverlay}, {"ScreenSpaceCamera", kScreenSpaceCamera}});
    }

    ~Canvas() override;
    void OnEnable() override;
    void OnDisable() override;

    int renderMode() const { return renderMode_; }
    int sortingOrder() const { return sortingOrder_; }
    glm::vec2 referenceResolution() const { return referenceResolution_; }
    float matchWidthOrHeight() const;
    void SetRenderMode(int mode) { renderMode_ = mode; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    void SetReferenceResolution(glm::vec2 r) { referenceResolution_ = r; }
    void SetMatchWidthOrHeight(float match) { match_ = match; }

    // Canvas units to pixels for this canvas (the top-most canvas's for a nested one).
    float scaleFactor() const;
    // The scale factor of a top-most canvas on a screen of that size (1 when either
    // size or the reference resolution is not positive).
    float ScaleFactorFor(float screenWidth, float screenHeight) const;
    // True when no ancestor has a Canvas.
    bool isRootCanvas() const;

    // Enabled canvases in active objects, in the order they were enabled.
    static const std::vector<Canvas*>& Live();

    static void Reflect(TypeBuilder<Canvas>& t);

private:
    void Unlist();

    int renderMode_ = kScreenSpaceOverlay;
    int sortingOrder_ = 0;
    glm::vec2 referenceResolution_{1280.0f, 720.0f};
    float match_ = 0.5f;
    bool listed_ = false;
};

} // namespace engine
