/*
 * Implements the parts of a scene object that reach beyond its own fields. Lookups by name or tag
 * go straight to the current engine, while tag and active changes store the new value first and
 * then notify it, so the engine reads the new state from the object. Components are owned here,
 * and their lifecycle is started through the engine once they are stored.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"

namespace engine {

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

// Components go first, while the name, tag and transform they can reach through their owner still
// exist.
GameObject::~GameObject() { components_.clear(); }

GameObject* GameObject::Create(std::string name) { return Engine::Current().CreateGameObject(std::move(name)); }
GameObject* GameObject::Find(std::string_view nameOrPath) { return Engine::Current().FindByName(nameOrPath); }
GameObject* GameObject::FindWithTag(std::string_view tag) { return Engine::Current().FindWithTag(tag); }
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    Engine::Current().FindAllWithTag(tag, out);
    return out;
}

void GameObject::SetTag(std::string_view tag) {
    if (tag_ == tag) return;
    std::string old = std::move(tag_);
    tag_ = std::string(tag);
    Engine::Current().IndexTag(*this, old);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Only the object's own flag changes here; activeInHierarchy_ is left to the engine.
    Engine::Current().OnActiveChanged(*this);
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (const auto& c : components_)
        if (!c->IsDestroying() && type.isInstance && type.isInstance(*c)) return c.get();
    return nullptr;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.CanCreate()) return nullptr;
    auto owned = type.Create();
    Component* raw = owned.get();
    AddComponent(std::move(owned), type, true);
    return raw;
}

void GameObject::AddComponent(std::unique_ptr<Component> component, const TypeInfo& type, bool runLifecycle) {
    Component* raw = component.get();
    // Owner and type must be set, and the component stored, before the engine hears of it, so
    // lifecycle code can already use gameObject(), type() and GetComponent.
    raw->owner_ = this;
    raw->type_ = &type;
    components_.push_back(std::move(component));
    if (runLifecycle) Engine::Current().OnComponentAdded(*raw);
}

void GameObject::SendMessage(std::string_view method, const MethodArg& arg) { SendMessage(InternName(method), arg); }

void GameObject::SendMessage(NameId method, const MethodArg& arg) {
    // Components added by a receiver lie past n and do not get this message; the second bound
    // stops the loop if the list shrinks.
    const size_t n = components_.size();
    for (size_t i = 0; i < n && i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.IsDestroying()) continue;
        const MethodInfo* m = c.type().FindMethod(method);
        if (m && !m->Invoke(c, arg))
            Debug::LogError("SendMessage " + NameText(method) + " on " + name_ + ": " + c.type().name() +
                            "." + m->name + " takes " + ArgKindName(m->arg) + ", not " + ArgKindName(arg.kind));
    }
}

std::string GameObject::Path() const {
    std::string path = name_;
    // Prepends one parent per step: "C" becomes "B/C", then "A/B/C".
    for (const Transform* t = transform_.parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
    return path;
}

} // namespace engine
