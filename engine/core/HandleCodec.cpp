/*
 * Keeps the helpers that need the complete GameObject type out of the header; a component is
 * described by its owner's path, and null gives "null".
 */
#include "engine/core/HandleCodec.h"

#include "engine/core/GameObject.h"

namespace engine {

std::string ObjectPathOf(const Object* object) {
    if (!object) return "null";
    if (auto* go = dynamic_cast<const GameObject*>(object)) return go->Path();
    if (auto* c = dynamic_cast<const Component*>(object)) return c->gameObject().Path();
    return "null";
}

GameObject* OwnerOf(Component& component) { return &component.gameObject(); }
Component* FindComponentOn(GameObject& object, const TypeInfo& type) { return object.GetComponent(type); }

} // namespace engine
