#pragma once
// What an object of a content file is once built, for validate checks that look past
// `{"template": ...}` includes: the template's root components with the object's own
// fields laid over those of the same type (as the loader builds them), and the objects
// below it, the template's children along with the object's own. Includes are followed
// through nested templates; a template that cannot be read adds nothing (its own error
// is reported where it is read).
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class ContentLibrary;
}

namespace app {

class IncludeResolver {
public:
    struct Component {
        std::string type;
        nlohmann::json fields;  // the template's fields with the object's own over them
        int own = -1;           // its index in the object's own "components", -1 when only the template has it
    };
    using Components = std::vector<Component>;
    using VisitBuilt = std::function<void(const nlohmann::json& object, const Components& components)>;

    explicit IncludeResolver(engine::ContentLibrary& content) : content_(content) {}

    // The root object of the template the object is built from, or null.
    const nlohmann::json* TemplateRoot(const nlohmann::json& object) const;

    // The object's components as built.
    Components ComponentsOf(const nlohmann::json& object) const;
    // The components of the root of the named template as built.
    Components ComponentsOfTemplate(const std::string& resourcePath) const;

    // The first component of `type`, or null.
    static const Component* Find(const Components& components, const char* type);
    // The fields of the first component of `type`, or null.
    static const nlohmann::json* Fields(const Components& components, const char* type);

    // The object as built, then every object below it as built: the children of its
    // template (followed through their own includes), then its own children.
    void ForEachBuilt(const nlohmann::json& object, const VisitBuilt& visit) const;

private:
    const nlohmann::json* RootOf(const std::string& resourcePath) const;
    Components Resolve(const nlohmann::json& object, int depth) const;
    void WalkBuilt(const nlohmann::json& object, int depth, const VisitBuilt& visit) const;

    engine::ContentLibrary& content_;
};

} // namespace app
