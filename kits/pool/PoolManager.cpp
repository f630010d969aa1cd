#include "kits/pool/PoolManager.h"

#include <algorithm>

#include "engine/content/Resources.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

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
    if (!instance_.get()) instance_ = engine::Handle<PoolManager>(this);
    BuildSlots();
}

void PoolManager::OnDestroy() {
    if (instance_.get().get() == this) instance_ = engine::Handle<PoolManager>();
}

PoolManager* PoolManager::Instance() {
    if (PoolManager* p = instance_.get().get(); p && !p->IsDestroying()) return p;
    return engine::FindObjectOfType<PoolManager>();
}

engine::Transform& PoolManager::Store() {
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
    slotsBuilt_ = true;
    for (const PoolEntry& e : entries) AddSlot(e.name, e.prefab, e.preload);
}

bool PoolManager::AddSlot(const std::string& name, const engine::TemplateRef& prefab, int preload) {
    const std::string who = "PoolManager on " + Quoted(gameObject().Path()) + ": ";
    if (name.empty() || Find(name)) {
        engine::Debug::LogWarning(who + "the entry name " + Quoted(name) + " is empty or taken");
        return false;
    }
    slots_.push_back(Slot{name, prefab, {}, {}});
    if (!prefab.tmpl) {
        engine::Debug::LogWarning(who + "the entry " + Quoted(name) + " has no template");
        return false;
    }
    Slot& slot = slots_.back();
    for (int i = 0; i < preload; ++i) {
        engine::GameObject* made = Make(slot);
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

bool PoolManager::HasEntry(std::string_view name) const { return Find(name) != nullptr; }

int PoolManager::ReadyCount(std::string_view name) const {
    const Slot* s = Find(name);
    if (!s) return 0;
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
                                       const glm::quat& rotation, engine::Transform* parent, bool activate) {
    if (!prefab.tmpl) return nullptr;
    BuildSlots();
    Slot* slot = FindByTemplate(prefab.tmpl);
    if (!slot) {
        slots_.push_back(Slot{prefab.path.empty() ? "template" + std::to_string(slots_.size()) : prefab.path, prefab, {}, {}});
        slot = &slots_.back();
    }
    return SpawnFrom(*slot, position, rotation, parent, activate);
}

engine::GameObject* PoolManager::SpawnFrom(Slot& slot, const glm::vec3& position, const glm::quat& rotation,
                                           engine::Transform* parent, bool activate) {
    Prune(slot.ready);
    Prune(slot.spawned);
    engine::GameObject* object = nullptr;
    if (!slot.ready.empty()) {
        object = slot.ready.back().get();
        slot.ready.pop_back();
    } else if (slot.prefab.tmpl) {
        object = Make(slot);
    }
    if (!object) {
        engine::Debug::LogWarning("PoolManager on " + Quoted(gameObject().Path()) + ": the entry " + Quoted(slot.name) +
                                  " has no template to make objects from");
        return nullptr;
    }
    engine::Transform& t = object->transform();
    t.SetParent(parent, false);
    t.SetPosition(position);
    t.SetRotation(rotation);
    slot.spawned.push_back(object);
    if (activate) object->SetActive(true);
    return object;
}

bool PoolManager::Despawn(engine::GameObject* object) {
    if (!object) return false;
    for (Slot& slot : slots_) {
        for (size_t i = 0; i < slot.spawned.size(); ++i) {
            if (slot.spawned[i].get() != object) continue;
            slot.spawned.erase(slot.spawned.begin() + static_cast<long>(i));
            object->SetActive(false);
            object->transform().SetParent(&Store(), true);
            slot.ready.push_back(object);
            return true;
        }
        for (const auto& h : slot.ready)
            if (h.get() == object) return true;
    }
    engine::Debug::LogWarning("PoolManager on " + Quoted(gameObject().Path()) + ": " + Quoted(object->Path()) +
                              " did not come from this pool");
    return false;
}

} // namespace kits
