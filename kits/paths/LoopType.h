#pragma once
// What a path mover does at the end of its path: stop there, go round again from
// the last waypoint to the first, or turn back along the path.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/registry/FieldCodec.h"

namespace kits {

enum class LoopType { None = 0, Loop = 1, PingPong = 2 };

} // namespace kits

namespace engine {

// In content: "None", "Loop", "PingPong", or 0, 1, 2.
template <>
struct FieldCodec<kits::LoopType> {
    static const char* What() { return "a loop type (\"None\", \"Loop\" or \"PingPong\")"; }
    static const char* Plural() { return "loop types"; }
    static void Read(kits::LoopType& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
        static constexpr const char* kNames[] = {"None", "Loop", "PingPong"};
        for (int i = 0; i < 3; ++i) {
            if ((j.is_string() && j.get<std::string>() == kNames[i]) || (j.is_number_integer() && j.get<long long>() == i)) {
                v = static_cast<kits::LoopType>(i);
                return;
            }
        }
        ctx.Fail(at, std::string("expected ") + What());
    }
    static std::string Print(kits::LoopType v) {
        switch (v) {
        case kits::LoopType::Loop: return "Loop";
        case kits::LoopType::PingPong: return "PingPong";
        default: return "None";
        }
    }
};

} // namespace engine
