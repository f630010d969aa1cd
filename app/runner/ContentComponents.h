#pragma once
// Walks the components of a content file as written, so checks can name the file and
// the JSON path of what they report.
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Template;
}

namespace app {

class ContentComponents {
public:
    using Visit = std::function<void(const nlohmann::json& component, const std::string& path)>;

    // Every component of `type` in the file (roots and their children), with its path.
    static void ForEach(const engine::Template& file, const char* type, const Visit& visit);
    // Every component of any type.
    static void ForEachAny(const engine::Template& file, const Visit& visit);
};

} // namespace app
