/*
 * Numbers method names by their position in a process-wide table and turns the numbers back into
 * text. Entries are never removed, so an id keeps its meaning until the program ends.
 */
#include "engine/registry/MethodArg.h"

#include <deque>
#include <string>
#include <unordered_map>

namespace engine {

namespace {
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct NameTable {
    std::unordered_map<std::string, NameId, NameHash, std::equal_to<>> ids;  // looked up without copying
    // A deque leaves its strings in place when it grows at the end, so references returned by
    // NameText stay valid.
    std::deque<std::string> names{std::string()};  // id 0 is the empty name
};
NameTable& Names() {
    static NameTable table;
    return table;
}
} // namespace

NameId InternName(std::string_view name) {
    NameTable& t = Names();
    auto it = t.ids.find(name);
    if (it != t.ids.end()) return it->second;
    // The id is the index the next line fills; the first name interned gets 1.
    NameId id = static_cast<NameId>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

const std::string& NameText(NameId id) {
    NameTable& t = Names();
    // An id that was never handed out gives the empty name.
    return id < t.names.size() ? t.names[id] : t.names[0];
}

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
    case ArgKind::None: return "none";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::Bool: return "bool";
    case ArgKind::String: return "string";
    }
    return "?";
}

} // namespace engine
