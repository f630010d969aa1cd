#pragma once
// Free functions behaviour code uses on objects.
#include "engine/core/Engine.h"

namespace engine {

inline void Destroy(Object* target, float delaySeconds = 0.0f) { Engine::Current().Destroy(target, delaySeconds); }
inline void DontDestroyOnLoad(GameObject* object) {
    if (object) Engine::Current().DontDestroyOnLoad(*object);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return Engine::Current().FindObjectOfType<T>(includeInactive);
}

} // namespace engine
