#pragma once
// Templates by resource path, and creating objects from them.
#include "engine/core/SourceLocation.h"
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/content/DeclaredName.h"
#include "engine/content/TemplateRef.h"

namespace engine {

class GameObject;
class Template;
class Transform;

class Resources {
public:
    // A template path code relies on (see DeclaredName.h); `fps validate` checks it.
    struct Name : DeclaredName {
        explicit Name(const char* path, SourceLocation where = SourceLocation::current())
            : DeclaredName(Kind::Template, path, where) {}
    };

    // Null when content/resources/<path>.json does not exist.
    static const Template* Load(std::string_view path);
    static const Template* Load(const Name& path) { return Load(path.name()); }
    static TemplateRef LoadRef(std::string_view path);
    // False when the engine runs without a content folder (tests that build in code).
    static bool HasContent();
};

// Builds a live copy of the template (null template: null). Errors in the template's
// content throw a ContentError.
GameObject* Instantiate(const Template* tmpl, Transform* parent = nullptr);
GameObject* Instantiate(const Template* tmpl, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);
// Adds the components of the template's root, with their content fields, to a live
// object; they wake as AddComponent's do (Awake at once when the object is active).
// The root's name, tag, pose and children are not used, so its components should not
// refer to its children. Null template: nothing. Errors in the template's content
// throw a ContentError and leave the object as it was.
void AddComponentsFrom(const Template* tmpl, GameObject& target);
inline GameObject* Instantiate(const TemplateRef& ref, Transform* parent = nullptr) { return Instantiate(ref.tmpl, parent); }
inline GameObject* Instantiate(const TemplateRef& ref, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent = nullptr) {
    return Instantiate(ref.tmpl, position, rotation, parent);
}

} // namespace engine
