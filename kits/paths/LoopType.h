#pragma once
// What a path mover does at the end of its path: stop there, go round again from
// the last waypoint to the first, or turn back along the path.
#include "engine/registry/EnumName.h"

namespace kits {

enum class LoopType { None = 0, Loop = 1, PingPong = 2 };

// In content: "None", "Loop", "PingPong", or 0, 1, 2.
constexpr auto EnumNames(LoopType) {
    using enum LoopType;
    return std::to_array<engine::EnumName<LoopType>>({{"None", None}, {"Loop", Loop}, {"PingPong", PingPong}});
}

} // namespace kits
