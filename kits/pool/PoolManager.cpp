/*
 * Keeps a slot per entry with two lists of handles, ready and spawned, and moves objects between
 * them: SpawnFrom takes or makes one, poses it, records it as spawned and then wakes it, and
 * Despawn takes it back. Slots come from the content entries, from AddEntry or from the first
 * spawn of a template; BuildSlots runs ahead of the other two so that content entries claim their
 * names first. A returned object rests either inactive under the store or, in a keepLive slot,
 * still active but parked, with a record of what was switched off, looked up by the object's
 * address.
 */
#include "kits/pool/PoolManager.h"

#include <algorithm>

#include "engine/content/Resources.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/components/Collider.h"
#include "engine/physics/components/Rigidbody.h"

namespace kits {

namespace {

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Drops handles whose objects were destroyed behind the pool's back.
void Prune(std::vector<engine::Handle<engine::GameObject>>& list) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const engine::Handle<engine::GameObject>& h) { return !h || h->IsDestroying(); }),
               list.end());
}

} // namespace

void PoolManager::Reflect(engine::TypeBuilder<PoolManager>& t) { t.Field("entries", &PoolManager::entries); }

void PoolManager::Awake() {
    // A pool that wakes later leaves the first one in place.
    if (!instance_.get()) instance_ = engine::Handle<PoolManager>(this);
    BuildSlots();
}

void PoolManager::OnDestroy() {
    // Only the registered pool clears the handle; destroying another one must not unregister it.
    if (instance_.get().get() == this) instance_ = engine::Handle<PoolManager>();
}

PoolManager* PoolManager::Instance() {
    if (PoolManager* p = instance_.get().get(); p && !p->IsDestroying()) return p;
    // The pool found here is not stored in instance_, so this search runs again on each call until
    // a pool wakes.
    return engine::FindObjectOfType<PoolManager>();
}

engine::Transform& PoolManager::Store() {
    // Made on first use, and again if the earlier store is gone. It is switched off before
    // anything is put under it, which is what keeps new objects from waking in Make.
    engine::GameObject* store = store_.get();
    if (!store) {
        store = engine::GameObject::Create("PoolStore");
        store->SetActive(false);
        store->transform().SetParent(&transform(), false);
        store_ = store;
    }
    return store->transform();
}

PoolManager::Slot* PoolManager::Find(std::string_view name) {
    for (Slot& s : slots_)
        if (s.name == name) return &s;
    return nullptr;
}

const PoolManager::Slot* PoolManager::Find(std::string_view name) const {
    for (const Slot& s : slots_)
        if (s.name == name) return &s;
    return nullptr;
}

bool PoolManager::AddEntry(const std::string& name, const engine::TemplateRef& prefab, int preload) {
    BuildSlots();
    return AddSlot(name, prefab, preload);
}

void PoolManager::BuildSlots() {
    if (slotsBuilt_) return;
    // Set before the loop, so a call that comes back here while entries are being preloaded does
    // not add them twice.
    slotsBuilt_ = true;
    for (const PoolEntry& e : entries) AddSlot(e.name, e.prefab, e.preload);
}

bool PoolManager::AddSlot(const std::string& name, const engine::TemplateRef& prefab, int preload) {
    const std::string who = "PoolManager on " + Quoted(gameObject().Path()) + ": ";
    if (name.empty() || Find(name)) {
        engine::Debug::LogWarning(who + "the entry name " + Quoted(name) + " is empty or taken");
        return false;
    }
    // The slot is added before the template check, so an entry without a template still takes its
    // name and HasEntry finds it.
    slots_.push_back(Slot{name, prefab, {}, {}});
    if (!prefab.tmpl) {
        engine::Debug::LogWarning(who + "the entry " + Quoted(name) + " has no template");
        return false;
    }
    Slot& slot = slots_.back();
    for (int i = 0; i < preload; ++i) {
        engine::GameObject* made = Make(slot);
        // One failure ends the preloading; the objects made so far stay ready and the entry still
        // counts as added.
        if (!made) break;
        slot.ready.push_back(made);
    }
    return true;
}

engine::GameObject* PoolManager::Make(Slot& slot) {
    // Built under the inactive store, so nothing of it wakes before it is spawned.
    engine::GameObject* made = engine::Instantiate(slot.prefab, &Store());
    if (made) made->SetActive(false);
    return made;
}

// This and the queries below do not call BuildSlots, so they see no content entries until Awake,
// AddEntry or a Spawn has built the slots.
bool PoolManager::HasEntry(std::string_view name) const { return Find(name) != nullptr; }

int PoolManager::ReadyCount(std::string_view name) const {
    const Slot* s = Find(name);
    if (!s) return 0;
    // Destroyed objects stay in the lists until the next SpawnFrom prunes them, so they are left
    // out of the count here.
    return static_cast<int>(std::count_if(s->ready.begin(), s->ready.end(), [](const auto& h) { return h && !h->IsDestroying(); }));
}

int PoolManager::SpawnedCount(std::string_view name) const {
    const Slot* s = Find(name);
    if (!s) return 0;
    return static_cast<int>(
        std::count_if(s->spawned.begin(), s->spawned.end(), [](const auto& h) { return h && !h->IsDestroying(); }));
}

bool PoolManager::IsSpawned(const engine::GameObject* object) const {
    if (!object) return false;
    for (const Slot& s : slots_)
        for (const auto& h : s.spawned)
            if (h.get() == object) return true;
    return false;
}

engine::GameObject* PoolManager::Spawn(std::string_view name, const glm::vec3& position, const glm::quat& rotation,
                                       engine::Transform* parent) {
    BuildSlots();  // a pool whose object never woke still serves its entries
    Slot* slot = Find(name);
    if (!slot) {
        engine::Debug::LogWarning("PoolManager on " + Quoted(gameObject().Path()) + ": no entry named " + Quoted(name));
        return nullptr;
    }
    return SpawnFrom(*slot, position, rotation, parent, true);
}

PoolManager::Slot* PoolManager::FindByTemplate(const engine::Template* tmpl) {
    for (Slot& s : slots_)
        if (s.prefab.tmpl == tmpl) return &s;
    return nullptr;
}

engine::GameObject* PoolManager::Spawn(const engine::TemplateRef& prefab, const glm::vec3& position,
                                       const glm::quat& rotation, engine::Transform* parent, bool activate,
                                       bool keepLive) {
    if (!prefab.tmpl) return nullptr;
    BuildSlots();
    // The match is by template pointer, so a content entry with the same template serves this call
    // too. Such a slot has keepLive false and the argument does not change it.
    Slot* slot = FindByTemplate(prefab.tmpl);
    if (!slot) {
        // Without a path the name comes from the slot count: with two slots already there, the new
        // one is "template2".
        slots_.push_back(Slot{prefab.path.empty() ? "template" + std::to_string(slots_.size()) : prefab.path, prefab, {}, {},
                              keepLive});
        // Taken after the push_back, which may move the slots and leave older Slot pointers
        // dangling.
        slot = &slots_.back();
    }
    return SpawnFrom(*slot, position, rotation, parent, activate);
}

PoolManager::Parked* PoolManager::ParkedOf(const engine::GameObject* object) {
    auto it = parkedIndex_.find(object);
    if (it == parkedIndex_.end()) return nullptr;
    Parked& p = parked_[it->second];
    return p.object.get() == object ? &p : nullptr;  // a new object at a freed address is a stranger
}

void PoolManager::ParkOne(engine::GameObject& object) {
    Parked* record = ParkedOf(&object);
    if (!record) {
        auto [it, added] = parkedIndex_.emplace(&object, parked_.size());
        if (added) {
            parked_.push_back(Parked{&object, 0, false, false});
        } else {
            // The address is known but its record belongs to an object that is gone; the record is
            // reused in place, so the indexes of the others stay valid.
            parked_[it->second] = Parked{&object, 0, false, false};
        }
        record = &parked_[it->second];
    }
    record->parked = true;
    record->disabled = 0;
    const auto& components = object.components();
    for (size_t i = 0; i < components.size() && i < 64; ++i) {
        engine::Component* c = components[i].get();
        // A component that was already off gets no bit, so Wake leaves it off. For a body, a
        // script, a collider and another script, all enabled, bits 1 and 3 are set and disabled is
        // 10.
        if (dynamic_cast<engine::Rigidbody*>(c) || dynamic_cast<engine::Collider*>(c) || !c->enabled()) continue;
        c->SetEnabled(false);
        record->disabled |= uint64_t{1} << i;
    }
    if (auto* body = object.GetComponent<engine::Rigidbody>()) {
        record->gravity = body->useGravity();
        body->SetUseGravity(false);
        body->SetVelocity(glm::vec3(0.0f));
        body->SetAngularVelocity(glm::vec3(0.0f));
    }
    // Children come last because their records can grow parked_ and move this one; record must not
    // be used after this.
    for (engine::Transform* child : object.transform().children()) ParkOne(child->gameObject());
}

void PoolManager::Park(engine::GameObject& object) {
    ParkOne(object);
    // Below the world and apart from each other, so parked bodies never touch (near
    // enough not to stretch the broadphase over a huge volume).
    const int spot = parkedCount_++ % 4096;
    object.transform().SetParent(nullptr, false);
    object.transform().SetPosition({static_cast<float>(spot % 64) * 3.0f, -1000.0f, static_cast<float>(spot / 64) * 3.0f});
}

bool PoolManager::WakeOne(engine::GameObject& object) {
    Parked* record = ParkedOf(&object);
    if (!record || !record->parked) return false;
    record->parked = false;
    if (auto* body = object.GetComponent<engine::Rigidbody>()) {
        body->SetUseGravity(record->gravity);
        body->SetVelocity(glm::vec3(0.0f));
    }
    // Copied and cleared before any component is enabled, since enabling can run code that parks
    // objects again and changes or moves the record.
    const uint64_t disabled = record->disabled;
    record->disabled = 0;
    const auto& components = object.components();
    for (size_t i = 0; i < components.size() && i < 64; ++i)
        if (disabled & (uint64_t{1} << i)) components[i]->SetEnabled(true);
    // A child added since the parking has no parked record, so it is left as it is.
    for (engine::Transform* child : object.transform().children()) WakeOne(child->gameObject());
    return true;
}

void PoolManager::Wake(engine::GameObject* object) {
    if (!object) return;
    // An object that is not parked was handed out inactive, from the store or newly made, and
    // activation is what starts it.
    if (!WakeOne(*object)) object->SetActive(true);
}

engine::GameObject* PoolManager::SpawnFrom(Slot& slot, const glm::vec3& position, const glm::quat& rotation,
                                           engine::Transform* parent, bool activate) {
    // Pruning first means the handle taken from the back of ready below still has its object.
    Prune(slot.ready);
    Prune(slot.spawned);
    engine::GameObject* object = nullptr;
    if (!slot.ready.empty()) {
        object = slot.ready.back().get();
        slot.ready.pop_back();
    } else if (slot.prefab.tmpl) {
        object = Make(slot);
        if (object && slot.keepLive) {
            // Live objects wait outside the inactive store.
            object->transform().SetParent(nullptr, false);
        }
    }
    if (!object) {
        engine::Debug::LogWarning("PoolManager on " + Quoted(gameObject().Path()) + ": the entry " + Quoted(slot.name) +
                                  " has no template to make objects from");
        return nullptr;
    }
    engine::Transform& t = object->transform();
    // The parent is set first because the pose is in world space; attaching afterwards could shift
    // the object.
    t.SetParent(parent, false);
    t.SetPosition(position);
    t.SetRotation(rotation);
    if (slot.keepLive && object->activeSelf()) {
        // A parked body jumps to its new pose at once instead of travelling there.
        if (auto* body = object->GetComponent<engine::Rigidbody>()) {
            body->SetPosition(position);
            body->SetRotation(rotation);
        }
    }
    // Recorded before Wake, whose component code may call Despawn on this object or add slots. For
    // the same reason slot is not used after Wake.
    slot.spawned.push_back(object);
    if (activate) Wake(object);
    return object;
}

bool PoolManager::Despawn(engine::GameObject* object) {
    if (!object) return false;
    for (Slot& slot : slots_) {
        for (size_t i = 0; i < slot.spawned.size(); ++i) {
            if (slot.spawned[i].get() != object) continue;
            slot.spawned.erase(slot.spawned.begin() + static_cast<long>(i));
            // A keepLive object that was never woken is still inactive, so it goes back under the
            // store like the others.
            if (slot.keepLive && object->activeSelf()) {
                Park(*object);
            } else {
                object->SetActive(false);
                object->transform().SetParent(&Store(), true);
            }
            slot.ready.push_back(object);
            return true;
        }
        // A second Despawn finds the object here and changes nothing; queuing it twice would hand
        // one object to two callers.
        for (const auto& h : slot.ready)
            if (h.get() == object) return true;
    }
    engine::Debug::LogWarning("PoolManager on " + Quoted(gameObject().Path()) + ": " + Quoted(object->Path()) +
                              " did not come from this pool");
    return false;
}

} // namespace kits
