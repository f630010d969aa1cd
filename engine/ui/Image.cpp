/*
 * Binds the image's fields and its SetFillAmount method to names for reflection.
 */
#include "engine/ui/Image.h"
#include "engine/assets/SpriteCodec.h"
#include "engine/core/ComponentReflect.h"

namespace engine {

void Image::Reflect(TypeBuilder<Image>& t) {
    // Fields bind to the raw members, past the setters; a fillAmount of 1.5 written this way is
    // still read as 1, because the getter clamps too.
    t.Field("sprite", &Image::sprite_)
        .Field("color", &Image::color_)
        .Field("fillAmount", &Image::fillAmount_)
        .EnumField<Type>("imageType", &Image::type_)  // "type" names the component in content
        .EnumField<FillMethod>("fillMethod", &Image::fillMethod_)
        .Field("fillOrigin", &Image::fillOrigin_)
        .Field("preserveAspect", &Image::preserveAspect_)
        .Field("raycastTarget", &Image::raycastTarget_)
        .Method("SetFillAmount", &Image::SetFillAmount);
}

} // namespace engine
