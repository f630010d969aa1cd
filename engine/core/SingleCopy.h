#pragma once
// Keep-one-copy components: services that live in every scene's content but must exist
// once (a mission catalogue, a store, a sound controller). The class keeps its own
// process-wide instance handle and created flag, under the names the game gives them;
// this helper runs the logic on them.
//
//   void StoreManager::Awake() {
//       ...first-run steps that must run even on a copy...
//       if (!engine::SingleCopy<StoreManager>::Keep(*this, _Instance, isCreated)) return;
//       ...
//   }
//   StoreManager* StoreManager::Instance() { return engine::SingleCopy<StoreManager>::Find(_Instance); }
#include "engine/core/Handle.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Scene.h"

namespace engine {

template <class T>
class SingleCopy {
public:
    // Called from Awake. The first copy sets `created`, becomes the instance unless one
    // is already registered, and survives scene loads: true. A later copy destroys its
    // own object at the end of the frame (its Awake still runs to the end): false.
    static bool Keep(T& self, Static<Handle<T>>& instance, Static<bool>& created) {
        if (created) {
            Destroy(&self.gameObject());
            return false;
        }
        created = true;
        if (!instance.get()) instance = Handle<T>(&self);
        DontDestroyOnLoad(&self.gameObject());
        return true;
    }

    // The registered copy, else the first active one in the loaded scenes (which then
    // becomes the registered one); null when there is none.
    static T* Find(Static<Handle<T>>& instance) {
        if (!instance.get()) instance = Handle<T>(FindObjectOfType<T>());
        return instance.get().get();
    }
};

} // namespace engine
