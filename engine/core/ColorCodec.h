#pragma once
// Content fields holding a colour.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Color.h"
#include "engine/registry/FieldCodec.h"

namespace engine {

bool ParseColor(const nlohmann::json& j, Color& out);  // [r,g,b], [r,g,b,a] or "#RRGGBB[AA]", finite channels

template <>
struct FieldCodec<Color> {
    static const char* What() { return "a colour ([r, g, b], [r, g, b, a] or \"#RRGGBB[AA]\")"; }
    static const char* Plural() { return "colours"; }
    static void Read(Color& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx);
    static std::string Print(const Color& v) { return detail::PrintFloats(&v.r, 4); }
};

} // namespace engine
