#pragma once
// One finger on the screen this frame, in pixels with the origin at the bottom
// left. A quick tap can begin and end within the same frame.
#include <glm/glm.hpp>

namespace kits {

struct TouchPoint {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    bool began = false;  // put down this frame
    bool ended = false;  // lifted this frame
};

} // namespace kits
