/*
 * Works out which components an object ends up with once its template is followed and its own
 * entries are laid over it. Resolve recurses through "template" names, innermost template first,
 * and returns merged copies, so the content files stay untouched. WalkBuilt uses it on an object
 * and on the children from both the template and the object. A depth limit shared by both ends
 * templates that include themselves.
 */
#include "app/runner/IncludeResolver.h"

#include "app/runner/ComponentWalker.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/registry/ContentError.h"

namespace app {

using nlohmann::json;

namespace {

// Templates nest far less; a template including itself is the loader's own error.
constexpr int kMaxIncludeDepth = 16;

} // namespace

const json* IncludeResolver::RootOf(const std::string& resourcePath) const {
    try {
        const engine::Template* t = content_.FindTemplate(resourcePath);
        return t ? ComponentWalker::Root(*t) : nullptr;
    } catch (const engine::ContentError&) {
        return nullptr;  // reported where the template is read
    }
}

const json* IncludeResolver::TemplateRoot(const json& object) const {
    if (!object.is_object()) return nullptr;
    auto name = object.find("template");
    if (name == object.end() || !name->is_string()) return nullptr;
    return RootOf(name->get<std::string>());
}

IncludeResolver::Components IncludeResolver::Resolve(const json& object, int depth) const {
    Components result;
    if (!object.is_object()) return result;
    // At the limit the template is no longer followed, but the object's own components are still
    // listed.
    const json* root = depth < kMaxIncludeDepth ? TemplateRoot(object) : nullptr;
    if (root) {
        result = Resolve(*root, depth + 1);
        // The inner call's indices refer to the template's array, so they are cleared; `own` is an
        // index into this object's "components", or -1 if it writes none of that type.
        for (Component& c : result) c.own = -1;
    }
    auto comps = object.find("components");
    if (comps == object.end() || !comps->is_array()) return result;
    const bool fromTemplate = object.contains("template");
    for (size_t i = 0; i < comps->size(); ++i) {
        const json& c = (*comps)[i];
        if (!c.is_object()) continue;
        const std::string type = ComponentWalker::Text(c, "type");
        // On an object built from a template, a component takes the fields of the
        // first of its type the object has; otherwise it is one of its own.
        Component* into = nullptr;
        // Example: a template has Health, and the object writes Light, then Health. The result is
        // Health with `own` 1, then Light with `own` 0. Without a template, two components of one
        // type stay separate.
        if (fromTemplate)
            for (Component& r : result)
                if (r.type == type) {
                    into = &r;
                    break;
                }
        if (!into) {
            result.push_back({type, json::object(), -1});
            into = &result.back();
        }
        // Overrides replace whole values: a nested object or array is not merged with the
        // template's.
        for (auto it = c.begin(); it != c.end(); ++it) into->fields[it.key()] = it.value();
        if (into->own < 0) into->own = static_cast<int>(i);
    }
    return result;
}

IncludeResolver::Components IncludeResolver::ComponentsOf(const json& object) const { return Resolve(object, 0); }

IncludeResolver::Components IncludeResolver::ComponentsOfTemplate(const std::string& resourcePath) const {
    const json* root = RootOf(resourcePath);
    // Starts at 1 because entering the template already uses one level, as it does in Resolve.
    return root ? Resolve(*root, 1) : Components();
}

const IncludeResolver::Component* IncludeResolver::Find(const Components& components, const char* type) {
    for (const Component& c : components)
        if (c.type == type) return &c;
    return nullptr;
}

// The pointer leads into `components`, so the caller must keep that list alive while using it.
const json* IncludeResolver::Fields(const Components& components, const char* type) {
    const Component* c = Find(components, type);
    return c ? &c->fields : nullptr;
}

void IncludeResolver::WalkBuilt(const json& object, int depth, const VisitBuilt& visit) const {
    if (!object.is_object() || depth >= kMaxIncludeDepth) return;
    visit(object, Resolve(object, depth));
    // The template's root is not visited itself, as its components are already merged into
    // `object`. Its children go one level deeper, which is what stops a template whose child
    // includes it again.
    if (const json* root = TemplateRoot(object))
        if (auto kids = root->find("children"); kids != root->end() && kids->is_array())
            for (const json& k : *kids) WalkBuilt(k, depth + 1, visit);
    // Children written on the object keep the same depth, since only includes count towards the
    // limit.
    if (auto kids = object.find("children"); kids != object.end() && kids->is_array())
        for (const json& k : *kids) WalkBuilt(k, depth, visit);
}

void IncludeResolver::ForEachBuilt(const json& object, const VisitBuilt& visit) const { WalkBuilt(object, 0, visit); }

} // namespace app
