#pragma once
// Hands out ready-made objects by entry name and takes them back, so objects that
// come and go (respawning soldiers) are built once and reused.
//
// Ready objects wait inactive under a hidden child of the pool and have not woken
// yet when preloaded. Spawn takes one (making another from the entry's template
// when none is left), puts it at the given pose as a scene root and activates it,
// so its Awake/OnEnable already see that pose. Despawn deactivates it and puts it
// back; it keeps its components and their state for the next Spawn. The pool
// never destroys its objects; the ready ones go when the pool's object goes.
//
//   {"type": "PoolManager", "entries": [{"name": "Enemy", "prefab": "Soldiers/Enemy", "preload": 4}]}
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/ProcessState.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "kits/pool/PoolEntry.h"

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace kits {

class PoolManager : public engine::Component {
public:
    std::vector<PoolEntry> entries;

    void Awake() override;
    void OnDestroy() override;

    // The first pool that woke in the current engine, else any active one; null when none.
    static PoolManager* Instance();

    // A ready object of the entry, active at that world pose (under `parent` when
    // given). Null, with a warning, for an unknown name or an entry without a template.
    engine::GameObject* Spawn(std::string_view name, const glm::vec3& position, const glm::quat& rotation,
                              engine::Transform* parent = nullptr);
    // The same by template instead of entry name: the first Spawn of a template adds an
    // entry named after its path. With `activate` false the object is handed out
    // asleep, so the caller fills it in before Wake(object) starts it. Null for an empty
    // template.
    //
    // With `keepLive` (fast-turnover objects with bodies: projectiles, debris) the
    // template's objects are never deactivated: Despawn parks one far away with its
    // body still, its gravity off and every component but its bodies and colliders
    // disabled (children included), so its physics body is never rebuilt; Wake switches back on exactly
    // what parking switched off. `keepLive` is taken from the first Spawn of a template.
    engine::GameObject* Spawn(const engine::TemplateRef& prefab, const glm::vec3& position, const glm::quat& rotation,
                              engine::Transform* parent = nullptr, bool activate = true, bool keepLive = false);
    // Starts an object handed out asleep (activates it, or switches a parked one back on).
    void Wake(engine::GameObject* object);
    // Deactivates an object this pool handed out and makes it ready again. An
    // object that is already back is left as it is (true); one that did not come
    // from this pool is not touched (false, with a warning).
    bool Despawn(engine::GameObject* object);

    // Adds an entry in code and preloads it at once. False, with a warning, when
    // the name is empty or taken or there is no template.
    bool AddEntry(const std::string& name, const engine::TemplateRef& prefab, int preload = 0);
    bool HasEntry(std::string_view name) const;
    int ReadyCount(std::string_view name) const;    // waiting in the pool
    int SpawnedCount(std::string_view name) const;  // handed out and not destroyed
    bool IsSpawned(const engine::GameObject* object) const;

    static void Reflect(engine::TypeBuilder<PoolManager>& t);

private:
    struct Slot {
        std::string name;
        engine::TemplateRef prefab;
        std::vector<engine::Handle<engine::GameObject>> ready;
        std::vector<engine::Handle<engine::GameObject>> spawned;
        bool keepLive = false;
    };
    // What parking switched off on a live object, to switch back on at Wake.
    struct Parked {
        engine::Handle<engine::GameObject> object;
        uint64_t disabled = 0;  // bit i: component i was switched off
        bool gravity = false;   // the body's gravity before parking
        bool parked = false;
    };

    Slot* Find(std::string_view name);
    Slot* FindByTemplate(const engine::Template* tmpl);
    engine::GameObject* SpawnFrom(Slot& slot, const glm::vec3& position, const glm::quat& rotation,
                                  engine::Transform* parent, bool activate);
    const Slot* Find(std::string_view name) const;
    void BuildSlots();  // once: the content entries become slots
    bool AddSlot(const std::string& name, const engine::TemplateRef& prefab, int preload);
    engine::GameObject* Make(Slot& slot);
    engine::Transform& Store();

    void Park(engine::GameObject& object);        // the object and its children
    void ParkOne(engine::GameObject& object);
    bool WakeOne(engine::GameObject& object);     // false when it was not parked
    Parked* ParkedOf(const engine::GameObject* object);

    std::vector<Slot> slots_;
    std::vector<Parked> parked_;
    std::unordered_map<const engine::GameObject*, size_t> parkedIndex_;  // filled while warming up
    int parkedCount_ = 0;  // spreads parked objects apart
    engine::Handle<engine::GameObject> store_;
    bool slotsBuilt_ = false;

    static inline engine::Static<engine::Handle<PoolManager>> instance_{{}};
};

} // namespace kits
