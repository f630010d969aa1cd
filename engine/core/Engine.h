#pragma once
// The engine instance: owns every scene object, runs the lifecycle and the frame,
// and holds the per-engine state behind the static facades (Time, PlayerPrefs,
// Input...) in its service slots, which engine/runtime fills when it assembles it.
// One engine exists at a time; creating one resets all process-wide game state.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineRuntime.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/InvokeScheduler.h"
#include "engine/core/Object.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/ServiceSlots.h"
#include "engine/core/TimeState.h"

namespace engine {

class Component;
class GameObject;
class Transform;
class Services;
struct EngineConfig;

class Engine {
public:
    explicit Engine(const EngineConfig& config);
    Engine();  // default configuration: headless, in-memory preferences, no trace
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Inline: every service access and Time read goes through here each frame.
    static Engine& Current() {
        if (!current_) NoEngine();
        return *current_;
    }
    static bool HasCurrent();

    // Runs one frame in which `realSeconds` of real time passed.
    void Frame(double realSeconds);
    // Calls OnApplicationQuit on every component, then destroys everything.
    void Shutdown();

    const TimeState& time() const { return time_; }
    void SetTimeScale(float scale);
    RoutineScheduler& routines() { return routines_; }
    InvokeScheduler& invokes() { return invokes_; }
    // The whole services table (engine/runtime/Services.h), for tests and app code;
    // engine subsystems, kits and game code use the facades instead.
    Services& services() { return runtime_->services(); }
    // The per-engine state of a subsystem, provided by the runtime.
    template <class T>
    T& Service() const {
        return services_.Get<T>();
    }
    ServiceSlots& slots() { return services_; }
    void AddSystem(EngineSystem* system) { systems_.push_back(system); }
    void RemoveSystem(EngineSystem* system);

    // Objects.
    GameObject* CreateGameObject(std::string name);  // live and active at once
    void Destroy(Object* target, float delaySeconds = 0.0f);
    void DontDestroyOnLoad(GameObject& object);
    const std::vector<Transform*>& RootTransforms() const { return roots_; }
    size_t ObjectCount() const { return liveObjects_; }
    // The live objects and components a single-mode scene load keeps: everything under
    // roots kept alive (DontDestroyOnLoad), and anything registered outside the
    // hierarchy. Growing from one scene to the next means objects outlive their use.
    size_t KeptObjectCount() const;
    // Objects and components in the hierarchy under `root`, itself included.
    size_t HierarchyObjectCount(const Transform& root) const;

    // Finding. Only objects active in the hierarchy are found.
    GameObject* FindByName(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    void FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
    // Visits every attached object depth-first in hierarchy order.
    template <class F>
    void ForEachObject(F&& visit) const;

    // Used by GameObject, Component, Transform and the content loader.
    ObjectId RegisterObject(Object* object);
    void UnregisterObject(ObjectId id);
    Object* Resolve(ObjectId id) const {
        if (id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    // Adds a detached hierarchy (built without lifecycle) to the scene and activates it.
    void Attach(GameObject& root, Transform* parent);
    // Deletes a detached hierarchy that never went live (failed loads).
    void DiscardDetached(GameObject* root);
    void Reparent(GameObject& child, GameObject* newParent);
    void MoveToLastSibling(GameObject& object);
    void OnActiveChanged(GameObject& object);
    void OnEnabledChanged(Component& component);
    void OnComponentAdded(Component& component);
    void IndexTag(GameObject& object, std::string_view oldTag);
    // Destroys every root that is not kept alive, now (used by single-mode loads).
    void DestroySceneObjects();

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    enum List { kFixed, kUpdate, kLate, kGui, kListCount };

    void Init(const EngineConfig& config);
    void Activate(GameObject& object);
    void Deactivate(GameObject& object);
    void GoLive(Component& c);
    void LeaveLive(Component& c, bool callOnDisable);
    void AddToLists(Component& c);
    void RemoveFromLists(Component& c);
    void FlushStarts();
    void RunList(List list, void (Component::*callback)());
    void CompactLists();
    void ProcessDestroys();
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void TearDown(GameObject& object);
    void DeleteHierarchy(GameObject* object);
    static bool ShouldBeLive(const Component& c);

    static Engine* current_;
    [[noreturn]] static void NoEngine();

    std::vector<Slot> slots_{Slot{}};
    std::vector<uint32_t> freeSlots_;
    size_t liveObjects_ = 0;
    std::vector<Transform*> roots_;
    std::vector<Component*> lists_[kListCount];
    bool listDirty_[kListCount] = {};
    std::vector<ObjectId> startQueue_;
    std::vector<ObjectId> destroyQueue_;
    struct DelayedDestroy {
        ObjectId id;
        double due;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::unordered_map<std::string, std::vector<GameObject*>> tags_;
    std::vector<EngineSystem*> systems_;

    TimeState time_;
    double fixedAccumulator_ = 0.0;
    RoutineScheduler routines_;
    InvokeScheduler invokes_;
    ServiceSlots services_;
    std::unique_ptr<EngineRuntime> runtime_;
    bool shutDown_ = false;
};

} // namespace engine

#include "engine/core/GameObject.h"

namespace engine {

template <class F>
void Engine::ForEachObject(F&& visit) const {
    struct Walk {
        static void Go(Transform* t, F& f) {
            f(t->gameObject());
            for (size_t i = 0; i < t->children().size(); ++i) Go(t->children()[i], f);
        }
    };
    for (size_t i = 0; i < roots_.size(); ++i) Walk::Go(roots_[i], visit);
}

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    ForEachObject([&](GameObject& o) {
        if (found || (!includeInactive && !o.activeInHierarchy()) || o.IsDestroying()) return;
        found = o.GetComponent<T>();
    });
    return found;
}

template <class T>
void Engine::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    ForEachObject([&](GameObject& o) {
        if ((!includeInactive && !o.activeInHierarchy()) || o.IsDestroying()) return;
        o.GetComponents<T>(out);
    });
}

} // namespace engine
