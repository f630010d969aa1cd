#pragma once
// Reading a call list field from content ([{"target", "method", "type", "arg"}]).
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/CallList.h"
#include "engine/registry/FieldCodec.h"

namespace engine {

template <>
struct FieldCodec<CallList> {
    static const char* What() { return "an array of calls ({\"target\", \"method\", \"type\", \"arg\"})"; }
    static const char* Plural() { return "call lists"; }
    static void Read(CallList& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx);
    static std::string Print(const CallList& v) { return v.ToString(); }
};

} // namespace engine
