/*
 * Looks templates up in the current engine's content library and turns them into live objects.
 * Both Instantiate overloads go through Build, which loads a detached hierarchy, sets its pose and
 * then attaches it; AddComponentsFrom loads the same way but keeps only the root's components.
 */
#include "engine/content/Resources.h"

#include <nlohmann/json.hpp>

#include "engine/content/ContentLibrary.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Trace.h"

namespace engine {

const Template* Resources::Load(std::string_view path) {
    return Engine::Current().Service<ContentLibrary>().FindTemplate(path);
}

bool Resources::HasContent() { return Engine::Current().Service<ContentLibrary>().HasContent(); }

TemplateRef Resources::LoadRef(std::string_view path) {
    TemplateRef ref;
    ref.tmpl = Load(path);
    // The path is kept only when the lookup succeeded, so a reference to an unknown template
    // equals an empty one.
    if (ref.tmpl) ref.path = std::string(path);
    return ref;
}

namespace {
GameObject* Build(const Template* tmpl, const glm::vec3* position, const glm::quat* rotation, Transform* parent) {
    if (!tmpl) return nullptr;
    Engine& engine = Engine::Current();
    ContentLoader loader(engine.Service<ContentLibrary>(), *tmpl);
    // Taking the front relies on a resource template having exactly one root.
    GameObject* root = loader.Build().front();
    Transform& t = root->transform();
    // The template's own pose is local to the parent unless a world pose is given;
    // either way the pose is in place before the first Awake.
    if (position) t.SetLocalPosition(parent ? parent->InverseTransformPoint(*position) : *position);
    // World rotation is parent times local, so the parent's inverse goes on the left: a parent
    // turned 90 degrees and a wanted 120 about the same axis give a local 30.
    if (rotation) t.SetLocalRotation(parent ? glm::inverse(parent->rotation()) * *rotation : *rotation);
    // Recorded before attaching, so events traced by an Awake come after it.
    engine.Service<Trace>().Event("instantiate", {{"template", tmpl->name()}});
    engine.Attach(*root, parent);
    return root;
}
} // namespace

GameObject* Instantiate(const Template* tmpl, Transform* parent) { return Build(tmpl, nullptr, nullptr, parent); }

GameObject* Instantiate(const Template* tmpl, const glm::vec3& position, const glm::quat& rotation, Transform* parent) {
    return Build(tmpl, &position, &rotation, parent);
}

void AddComponentsFrom(const Template* tmpl, GameObject& target) {
    if (!tmpl) return;
    Engine& engine = Engine::Current();
    ContentLoader loader(engine.Service<ContentLibrary>(), *tmpl);
    GameObject* root = loader.Build().front();
    engine.Service<Trace>().Event("add_components", {{"template", tmpl->name()}, {"object", target.name()}});
    ContentLoader::MoveComponents(*root, target);
    // This root was never attached, so it has to be discarded here once its components have moved.
    engine.DiscardDetached(root);
}

} // namespace engine
