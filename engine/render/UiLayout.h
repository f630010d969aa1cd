#pragma once
// Layout maths for the 2D overlay: fill cropping, text block alignment and
// word wrapping. Pure, no GL; coordinates in pixels with the origin top-left.
#include <functional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/RenderFrame.h"

namespace engine {

class UiLayout {
public:
    // The visible part of a filled quad and the matching texture coordinates
    // (u, v from the image's top-left). fill is clamped to 0..1; an empty
    // result (zero width or height) means nothing to draw.
    struct Filled {
        UiRect rect;
        glm::vec2 uvMin{0.0f};
        glm::vec2 uvMax{1.0f};
    };
    static Filled Fill(const UiRect& rect, float fill, FillMethod method, bool fromEnd);

    // Fractions (0, 0.5 or 1) of the free space placed left of / above the text.
    static glm::vec2 AnchorFactors(TextAnchor anchor);
    // Top-left corner of a block of the given size aligned inside rect. A block
    // larger than the rect overflows evenly around the anchor.
    static glm::vec2 AlignBlock(const UiRect& rect, glm::vec2 blockSize, TextAnchor anchor);

    // Splits text into lines at '\n' and, when maxWidth > 0, wraps at spaces so
    // no line is wider than maxWidth; a single word wider than that is broken
    // between characters (never inside a UTF-8 sequence). measure returns the
    // width of a run of text. Spaces at a wrap point are dropped.
    using MeasureFn = std::function<float(std::string_view)>;
    static void WrapLines(std::string_view text, float maxWidth, const MeasureFn& measure,
                          std::vector<std::string_view>& lines);
};

} // namespace engine
