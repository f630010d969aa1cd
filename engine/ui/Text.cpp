/*
 * Reads the label's stored alignment back as a valid TextAnchor, and binds its fields and SetText
 * to names through the type builder.
 */
#include "engine/ui/Text.h"
#include "engine/core/ComponentReflect.h"

namespace engine {

// The range test relies on UpperLeft and LowerRight being the lowest and highest TextAnchor
// values.
TextAnchor Text::alignment() const {
    // Out-of-range values from content read as the default.
    if (alignment_ < static_cast<int>(TextAnchor::UpperLeft) || alignment_ > static_cast<int>(TextAnchor::LowerRight))
        return TextAnchor::UpperLeft;
    return static_cast<TextAnchor>(alignment_);
}

void Text::Reflect(TypeBuilder<Text>& t) {
    // The enum settings are stored as plain ints, so EnumField is told which enum each one stands
    // for.
    t.Field("text", &Text::text_)
        .Field("fontSize", &Text::fontSize_)
        .Field("color", &Text::color_)
        .EnumField<TextAnchor>("alignment", &Text::alignment_)
        .EnumField<FontStyle>("fontStyle", &Text::fontStyle_)
        .EnumField<Overflow>("horizontalOverflow", &Text::horizontalOverflow_)
        .Field("raycastTarget", &Text::raycastTarget_)
        .Method("SetText", &Text::SetText);
}

} // namespace engine
