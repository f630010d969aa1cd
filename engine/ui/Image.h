#pragma once
// A sprite (or a plain colour quad without one) drawn in its RectTransform's rect.
// fillAmount crops the image whatever its type (images that are not meant to be
// filled keep it at 1): horizontally from the left (fillOrigin 1: from the right)
// or vertically from the bottom (fillOrigin 1: from the top). Radial fills are
// drawn as horizontal ones; sliced and tiled images draw stretched.
#include <algorithm>

#include "engine/assets/Sprite.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/registry/EnumName.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {

class Image : public Component {
public:
    enum Type { kSimple = 0, kSliced = 1, kTiled = 2, kFilled = 3 };
    enum FillMethod { kHorizontal = 0, kVertical = 1, kRadial90 = 2, kRadial180 = 3, kRadial360 = 4 };
    friend constexpr auto EnumNames(Type) {
        return std::to_array<EnumName<Type>>(
            {{"Simple", kSimple}, {"Sliced", kSliced}, {"Tiled", kTiled}, {"Filled", kFilled}});
    }
    friend constexpr auto EnumNames(FillMethod) {
        return std::to_array<EnumName<FillMethod>>({{"Horizontal", kHorizontal}, {"Vertical", kVertical},
                                                    {"Radial90", kRadial90}, {"Radial180", kRadial180},
                                                    {"Radial360", kRadial360}});
    }

    const Sprite* sprite() const { return sprite_; }
    void SetSprite(const Sprite* s) { sprite_ = s; }
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float fillAmount() const { return std::clamp(fillAmount_, 0.0f, 1.0f); }
    void SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }
    int type() const { return type_; }
    void SetType(int type) { type_ = type; }
    int fillMethod() const { return fillMethod_; }
    void SetFillMethod(int method) { fillMethod_ = method; }
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin) { fillOrigin_ = origin; }
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool v) { preserveAspect_ = v; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool v) { raycastTarget_ = v; }

    static void Reflect(TypeBuilder<Image>& t);

private:
    const Sprite* sprite_ = nullptr;
    Color color_ = Color::White();
    float fillAmount_ = 1.0f;
    int type_ = kSimple;
    int fillMethod_ = kHorizontal;
    int fillOrigin_ = 0;
    bool preserveAspect_ = false;
    bool raycastTarget_ = true;
};

} // namespace engine
