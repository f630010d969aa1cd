#pragma once
// Walks the components of one type in a content file as written, with the JSON path
// of each, for validate checks that report file and path. The object carrying the
// component comes along: an object built from a template ("template"), or an object of
// a template changed through "descendants" ("path"), may leave out fields the template
// sets.
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Template;
}

namespace app {

class ComponentWalker {
public:
    using Visit = std::function<void(const nlohmann::json& component, const std::string& at)>;
    using VisitWithOwner =
        std::function<void(const nlohmann::json& owner, const nlohmann::json& component, const std::string& at)>;

    // Every component of `type` in the file (roots, their children and descendants),
    // with its path; a null `type` visits components of any type.
    static void ForEach(const engine::Template& file, const char* type, const Visit& visit);
    static void ForEach(const engine::Template& file, const char* type, const VisitWithOwner& visit);
    static void ForEachAny(const engine::Template& file, const Visit& visit);
};

} // namespace app
