#pragma once
// The one optional argument of a method called by name (buttons, delayed calls,
// messages, the runner's `call`), and interned method names.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

using NameId = uint32_t;
// Interns a name once; comparing ids afterwards costs nothing.
NameId InternName(std::string_view name);
const std::string& NameText(NameId id);

enum class ArgKind { None, Int, Float, Bool, String };
const char* ArgKindName(ArgKind kind);

struct MethodArg {
    ArgKind kind = ArgKind::None;
    int i = 0;
    float f = 0.0f;
    bool b = false;
    std::string s;

    MethodArg() = default;
    MethodArg(int v) : kind(ArgKind::Int), i(v) {}
    MethodArg(float v) : kind(ArgKind::Float), f(v) {}
    MethodArg(double v) : kind(ArgKind::Float), f(static_cast<float>(v)) {}
    MethodArg(bool v) : kind(ArgKind::Bool), b(v) {}
    MethodArg(const char* v) : kind(ArgKind::String), s(v) {}
    MethodArg(std::string v) : kind(ArgKind::String), s(std::move(v)) {}
    MethodArg(std::string_view v) : kind(ArgKind::String), s(v) {}
};

} // namespace engine
