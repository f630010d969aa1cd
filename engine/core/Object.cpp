/*
 * Ties each object's lifetime to its engine slot; without a current engine, destruction skips
 * unregistering and ids resolve to null.
 */
#include "engine/core/Object.h"

#include "engine/core/Engine.h"

namespace engine {

Object::Object() { id_ = Engine::Current().RegisterObject(this); }

Object::~Object() {
    if (Engine::HasCurrent()) Engine::Current().UnregisterObject(id_);
}

Object* ResolveObject(ObjectId id) { return Engine::HasCurrent() ? Engine::Current().Resolve(id) : nullptr; }

} // namespace engine
