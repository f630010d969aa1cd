#pragma once
// A JSON pointer built on the stack while content is read, so errors can name the
// exact place ("/objects/2/components/0/nextWave") without allocating on success.
#include <string>
#include <string_view>

namespace engine {

struct JsonPath {
    const JsonPath* parent = nullptr;
    std::string_view key;
    int index = -1;

    JsonPath Child(std::string_view k) const { return JsonPath{this, k, -1}; }
    JsonPath Child(int i) const { return JsonPath{this, {}, i}; }
    std::string ToPointer() const;
};

} // namespace engine
