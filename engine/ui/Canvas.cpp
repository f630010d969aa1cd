/*
 * Keeps the list of enabled canvases and works out how many pixels one canvas unit covers.
 * OnEnable adds a canvas, while OnDisable and the destructor both take it out, with listed_ making
 * repeated calls harmless. The list holds plain pointers and owns nothing.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/ProcessState.h"
#include "engine/ui/UiFrame.h"

namespace engine {

namespace {
// Reset with every new engine, so no canvas of an earlier run is left listed.
Static<std::vector<Canvas*>> live{std::vector<Canvas*>{}};
} // namespace

Canvas::~Canvas() { Unlist(); }

void Canvas::OnEnable() {
    if (listed_) return;
    live->push_back(this);
    listed_ = true;
}

void Canvas::OnDisable() { Unlist(); }

void Canvas::Unlist() {
    if (!listed_) return;
    auto& list = live.get();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    listed_ = false;
}

const std::vector<Canvas*>& Canvas::Live() { return live.get(); }

float Canvas::matchWidthOrHeight() const { return std::clamp(match_, 0.0f, 1.0f); }

float Canvas::ScaleFactorFor(float screenWidth, float screenHeight) const {
    const glm::vec2 ref = referenceResolution_;
    // Written as a negated test so that NaN sizes also end up at 1.
    if (!(screenWidth > 0.0f && screenHeight > 0.0f && ref.x > 0.0f && ref.y > 0.0f)) return 1.0f;
    const float logW = std::log(screenWidth / ref.x);
    const float logH = std::log(screenHeight / ref.y);
    // Blending logarithms gives a geometric mean: for a 1280x720 reference on a 2560x720 screen,
    // match 0.5 gives the square root of 2 * 1, about 1.41, not 1.5.
    const float scale = std::exp(logW + (logH - logW) * matchWidthOrHeight());
    return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
}

float Canvas::scaleFactor() const { return UiFrame::Of(gameObject()).scaleFactor; }

bool Canvas::isRootCanvas() const {
    // Starts at the parent, so the canvas does not find itself.
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.EnumField<RenderMode>("renderMode", &Canvas::renderMode_)
        .Field("sortingOrder", &Canvas::sortingOrder_)
        .Field("referenceResolution", &Canvas::referenceResolution_)
        .Field("matchWidthOrHeight", &Canvas::match_);
}

} // namespace engine
