#pragma once
// Plain types of the immediate-mode GUI: pixel rectangles (origin at the top left)
// and the text anchors shared with UI text labels.
#include "engine/registry/EnumName.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    bool operator==(const Rect&) const = default;
};

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
constexpr auto EnumNames(TextAnchor) {
    using enum TextAnchor;
    return std::to_array<EnumName<TextAnchor>>({{"UpperLeft", UpperLeft}, {"UpperCenter", UpperCenter},
                                                {"UpperRight", UpperRight}, {"MiddleLeft", MiddleLeft},
                                                {"MiddleCenter", MiddleCenter}, {"MiddleRight", MiddleRight},
                                                {"LowerLeft", LowerLeft}, {"LowerCenter", LowerCenter},
                                                {"LowerRight", LowerRight}});
}

} // namespace engine
