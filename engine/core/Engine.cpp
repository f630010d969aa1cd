/*
 * Runs the life of the scene: it keeps the object table and the hierarchy roots, moves components
 * in and out of the live state and drives the passes of each frame. A component gets Awake,
 * OnEnable and a queued Start before it joins the per-frame lists. Callbacks may change the scene
 * while a loop is running, so loops around them work by index, leaving a list only nulls a slot
 * until CompactLists, and Destroy queues its target until the end of the frame.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <stdexcept>
#include <nlohmann/json.hpp>

#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Trace.h"

namespace engine {

Engine* Engine::current_ = nullptr;

Engine::Engine() { Init(EngineConfig{}); }
Engine::Engine(const EngineConfig& config) { Init(config); }

void Engine::Init(const EngineConfig& config) {
    if (current_) throw std::logic_error("only one engine may exist at a time");
    // Set before the services are built, so code that runs during Assemble already finds an
    // engine.
    current_ = this;
    ProcessState::ResetAll();
    try {
        runtime_ = EngineRuntime::Assemble(*this, config);
    } catch (...) {
        // An engine whose services could not be built never existed: the next one may start.
        services_.Clear();
        current_ = nullptr;
        throw;
    }
}

Engine::~Engine() {
    // Tear the scene down with the usual callbacks while every service still exists.
    while (!roots_.empty()) {
        // The list is read afresh each round, so roots added by a teardown callback are destroyed
        // too.
        GameObject& root = roots_.back()->gameObject();
        TearDown(root);
        DeleteHierarchy(&root);
    }
    routines_.Clear();
    runtime_.reset();
    services_.Clear();
    // Cleared last, so that everything torn down above still finds an engine.
    current_ = nullptr;
}

void Engine::NoEngine() { throw std::logic_error("no engine exists"); }

bool Engine::HasCurrent() { return current_ != nullptr; }

// ---- handle table -------------------------------------------------------------

ObjectId Engine::RegisterObject(Object* object) {
    // Freed slots are reused before the table grows. The id carries the slot's generation: a slot
    // freed at generation 3 comes back at 4, so ids from the earlier occupant no longer match.
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back(Slot{});
    }
    slots_[index].object = object;
    ++liveObjects_;
    return ObjectId{index, slots_[index].generation};
}

void Engine::UnregisterObject(ObjectId id) {
    if (id.index == 0 || id.index >= slots_.size()) return;
    Slot& s = slots_[id.index];
    // A second call with the same id stops here, which keeps the slot from entering the free list
    // twice.
    if (s.generation != id.generation) return;
    s.object = nullptr;
    ++s.generation;  // every handle to the old occupant now reads as none
    freeSlots_.push_back(id.index);
    --liveObjects_;
}

// ---- lifecycle ----------------------------------------------------------------

bool Engine::ShouldBeLive(const Component& c) {
    // live_ caches the outcome of this test; GoLive and LeaveLive bring it up to date.
    return c.awoken_ && c.enabled_ && c.owner_->activeInHierarchy_;
}

void Engine::GoLive(Component& c) {
    // Set before OnEnable, so that disabling the component from inside the callback is noticed and
    // goes through LeaveLive.
    c.live_ = true;
    c.OnEnable();
    if (!c.live_) return;  // OnEnable turned it off again
    if (!c.started_) {
        // Keeps a component that is switched off and on before its Start from being queued twice.
        if (!c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.push_back(c.id());
        }
    } else {
        AddToLists(c);
    }
}

void Engine::LeaveLive(Component& c, bool callOnDisable) {
    // Cleared before OnDisable, so that disabling the component again from the callback doesn't
    // call it a second time.
    c.live_ = false;
    RemoveFromLists(c);
    if (callOnDisable) c.OnDisable();
}

void Engine::Activate(GameObject& o) {
    // Set before the loop because ShouldBeLive reads it for each component.
    o.activeInHierarchy_ = true;
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        // A component already woken by OnComponentAdded during this loop is passed over, here and
        // by the live_ test below.
        if (!c.awoken_) {
            c.awoken_ = true;
            c.Awake();
        }
        if (!o.activeInHierarchy_) return;  // a callback deactivated the object
        if (!c.live_ && ShouldBeLive(c)) GoLive(c);
        if (!o.activeInHierarchy_) return;
    }
    const auto& children = o.transform_.children_;
    for (size_t i = 0; i < children.size(); ++i) {
        GameObject& child = children[i]->owner_;
        if (!o.activeInHierarchy_) return;
        // A child with activeSelf_ off keeps its whole subtree asleep. One that a callback has
        // already activated isn't activated again.
        if (child.activeSelf_ && !child.activeInHierarchy_ && child.attached_) Activate(child);
    }
}

void Engine::Deactivate(GameObject& o) {
    o.activeInHierarchy_ = false;
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.live_) LeaveLive(c, true);
        // Coroutines stop even on components that were disabled. Disabling a component alone goes
        // through LeaveLive, which leaves them running. Pending delayed calls are not cancelled in
        // either case.
        routines_.StopAll(&c);
    }
    const auto& children = o.transform_.children_;
    for (size_t i = 0; i < children.size(); ++i) {
        GameObject& child = children[i]->owner_;
        if (child.activeInHierarchy_) Deactivate(child);
    }
}

void Engine::OnActiveChanged(GameObject& o) {
    // An object outside the scene stays asleep until Attach or Reparent brings it in.
    if (!o.attached_) return;
    Transform* parent = o.transform_.parent_;
    bool parentActive = parent ? parent->owner_.activeInHierarchy_ : true;
    bool shouldBeActive = o.activeSelf_ && parentActive;
    if (shouldBeActive && !o.activeInHierarchy_) Activate(o);
    else if (!shouldBeActive && o.activeInHierarchy_) Deactivate(o);
}

void Engine::OnEnabledChanged(Component& c) {
    // A component without its Awake yet is left to Activate, which looks at the enabled flag
    // itself.
    if (!c.awoken_ || !c.owner_->attached_) return;
    bool should = ShouldBeLive(c);
    if (should && !c.live_) GoLive(c);
    else if (!should && c.live_) LeaveLive(c, true);
}

void Engine::OnComponentAdded(Component& c) {
    GameObject& o = *c.owner_;
    // Nothing is lost by returning: Activate wakes the component when the object becomes active.
    if (!o.attached_ || !o.activeInHierarchy_) return;
    c.awoken_ = true;
    c.Awake();
    // Awake may have switched the component off and on, which already made it live.
    if (!c.live_ && ShouldBeLive(c)) GoLive(c);
}

void Engine::AddToLists(Component& c) {
    unsigned flags = c.type_->callbacks();
    // The position in this table is also the index into lists_ and listSlot_, so the order must
    // agree with kFixed, kUpdate, kLate and kGui.
    static constexpr unsigned kFlag[kListCount] = {kHasFixedUpdate, kHasUpdate, kHasLateUpdate, kHasOnGUI};
    for (int l = 0; l < kListCount; ++l) {
        // A slot of 0 or more means already listed. This happens when OnEnable switches a started
        // component off and on: the inner GoLive adds it, then the outer one gets here.
        if (!(flags & kFlag[l]) || c.listSlot_[l] >= 0) continue;
        c.listSlot_[l] = static_cast<int32_t>(lists_[l].size());
        lists_[l].push_back(&c);
    }
}

void Engine::RemoveFromLists(Component& c) {
    for (int l = 0; l < kListCount; ++l) {
        if (c.listSlot_[l] < 0) continue;
        // Nulling instead of erasing keeps positions valid for a pass in progress, so no component
        // is skipped or run twice.
        lists_[l][static_cast<size_t>(c.listSlot_[l])] = nullptr;
        c.listSlot_[l] = -1;
        listDirty_[l] = true;
    }
}

void Engine::CompactLists() {
    for (int l = 0; l < kListCount; ++l) {
        if (!listDirty_[l]) continue;
        auto& list = lists_[l];
        // Closes the gaps and keeps the order: A, null, B becomes A, B, and B's slot changes from
        // 2 to 1. It must not run during a pass, whose index would then point at another entry.
        size_t out = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i]) continue;
            list[i]->listSlot_[l] = static_cast<int32_t>(out);
            list[out++] = list[i];
        }
        list.resize(out);
        listDirty_[l] = false;
    }
}

void Engine::FlushStarts() {
    if (startQueue_.empty()) return;
    // A Start that makes further components live appends to this queue, and they are handled in
    // the same loop. The queue holds ids, since a component may be destroyed while it waits.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        auto* c = static_cast<Component*>(Resolve(startQueue_[i]));
        if (!c || c->started_) continue;
        c->startQueued_ = false;
        if (!c->live_) continue;  // queued again when it next goes live
        // Set before Start, so that switching the component off and on inside it leads to
        // AddToLists and not back to the queue.
        c->started_ = true;
        c->Start();
        if (c->live_) AddToLists(*c);
    }
    startQueue_.clear();
}

void Engine::RunList(List l, void (Component::*callback)()) {
    // Components that join during the pass wait for the next frame.
    auto& list = lists_[l];
    // Entries are read by index because a component that joins may make the vector move its
    // storage.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = list[i]) (c->*callback)();
}

// ---- frame --------------------------------------------------------------------

void Engine::Frame(double realSeconds) {
    if (shutDown_) return;
    if (realSeconds < 0) realSeconds = 0;
    TimeState& t = time_;
    ++t.frameCount;  // frames count from 1; between frames it names the last one run
    t.unscaledDeltaTime = static_cast<float>(realSeconds);
    t.unscaledTime += realSeconds;
    t.realtimeSinceStartup += realSeconds;
    // Long frames are cut before scaling. With a maximum of 0.1, a 0.5 s frame at scale 2 advances
    // game time by 0.2 s, while unscaledTime gains the full 0.5 s.
    double scaled = std::min<double>(realSeconds, t.maximumDeltaTime) * t.timeScale;
    t.deltaTime = static_cast<float>(scaled);
    t.time += scaled;
    runtime_->BeginFrame(t.frameCount, t.time);

    for (EngineSystem* s : systems_) s->BeginFrame();
    FlushStarts();

    fixedAccumulator_ += scaled;
    // Runs the steps that the scaled time covers and carries the rest over: with a step of 0.02,
    // 0.05 s gives two steps and leaves 0.01. The small tolerance keeps rounding from delaying a
    // step that is due. fixedDeltaTime must be above 0 for the loop to end.
    while (fixedAccumulator_ + 1e-9 >= t.fixedDeltaTime) {
        fixedAccumulator_ -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        t.inFixedStep = true;
        // Components that went live in the previous step get their Start before their first
        // FixedUpdate.
        FlushStarts();
        RunList(kFixed, &Component::FixedUpdate);
        for (EngineSystem* s : systems_) s->FixedStep();
        t.inFixedStep = false;
    }

    FlushStarts();
    {
        auto& list = lists_[kUpdate];
        const size_t n = list.size();
        for (size_t i = 0; i < n; ++i)
            if (Component* c = list[i]) c->Update();
    }
    // Delayed calls run before coroutines, and both run between Update and LateUpdate, so
    // LateUpdate sees their effects.
    invokes_.Tick(t.frameCount, t.time);
    routines_.Tick(t.frameCount, t.time, t.realtimeSinceStartup);
    for (EngineSystem* s : systems_) s->AfterUpdate();

    FlushStarts();
    RunList(kLate, &Component::LateUpdate);
    for (EngineSystem* s : systems_) s->Render();

    runtime_->BeginGui();
    RunList(kGui, &Component::OnGUI);
    runtime_->EndGui();
    for (EngineSystem* s : systems_) s->AfterGUI();

    // Destruction asked for during the frame happens here, so targets stay usable through all the
    // passes above.
    ProcessDestroys();
    runtime_->EndFrame();  // scene loads take effect here
    // Takes what was queued while the scene load took effect, so it doesn't last into the next
    // frame.
    ProcessDestroys();
    // Comes after both destroy rounds, so that the slots they nulled are closed as well.
    CompactLists();
    for (EngineSystem* s : systems_) s->EndFrame();
}

void Engine::SetTimeScale(float scale) {
    // The negated test also catches NaN, which becomes 0 like a negative scale.
    if (!(scale >= 0.0f)) scale = 0.0f;
    if (scale == time_.timeScale) return;
    time_.timeScale = scale;
    Service<Trace>().Event("time_scale", {{"value", scale}});
}

void Engine::Shutdown() {
    if (shutDown_) return;
    std::vector<Component*> all;
    ForEachObject([&](GameObject& o) {
        for (auto& c : o.components_)
            if (c->awoken_) all.push_back(c.get());
    });
    // Ids are collected before the first callback: if OnApplicationQuit removes a component
    // further on, its id no longer resolves and it is skipped.
    std::vector<ObjectId> ids;
    for (Component* c : all) ids.push_back(c->id());
    for (ObjectId id : ids)
        if (auto* c = static_cast<Component*>(Resolve(id))) c->OnApplicationQuit();
    while (!roots_.empty()) {
        GameObject& root = roots_.back()->gameObject();
        TearDown(root);
        DeleteHierarchy(&root);
    }
    // From here on Frame and a second Shutdown return at once.
    shutDown_ = true;
}

void Engine::RemoveSystem(EngineSystem* system) {
    // Erasing shifts the vector, so this must not be called from a system's frame callback, while
    // Frame is iterating over it.
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

// ---- creation, hierarchy ------------------------------------------------------

GameObject* Engine::CreateGameObject(std::string name) {
    auto* o = new GameObject(std::move(name));
    // From here the hierarchy owns the object: DeleteHierarchy frees it, not the caller.
    Attach(*o, nullptr);
    return o;
}

void Engine::Attach(GameObject& root, Transform* parent) {
    struct Mark {
        static void Go(Engine& e, GameObject& o) {
            o.attached_ = true;
            e.IndexTag(o, {});
            for (Transform* child : o.transform_.children_) Go(e, child->owner_);
        }
    };
    // The whole subtree is marked before anything is activated, because Activate skips children
    // that aren't attached.
    Mark::Go(*this, root);
    if (parent) {
        root.transform_.parent_ = parent;
        parent->children_.push_back(&root.transform_);
    } else {
        roots_.push_back(&root.transform_);
    }
    bool parentActive = parent ? parent->owner_.activeInHierarchy_ : true;
    if (root.activeSelf_ && parentActive) Activate(root);
}

void Engine::DiscardDetached(GameObject* root) {
    if (!root) return;
    // No callbacks run and roots_ is left alone, so this is only for a tree that was never
    // attached.
    for (Transform* child : root->transform_.children_) DiscardDetached(&child->owner_);
    root->transform_.children_.clear();
    delete root;
}

void Engine::Reparent(GameObject& child, GameObject* newParent) {
    Transform& t = child.transform_;
    auto& oldList = t.parent_ ? t.parent_->children_ : roots_;
    // A detached object without a parent is in neither list, so there is nothing to erase.
    if (child.attached_ || t.parent_) oldList.erase(std::remove(oldList.begin(), oldList.end(), &t), oldList.end());
    t.parent_ = newParent ? &newParent->transform_ : nullptr;
    if (newParent) newParent->transform_.children_.push_back(&t);
    else if (child.attached_) roots_.push_back(&t);
    if (newParent && newParent->attached_ && !child.attached_) {
        // Joining the live scene: the whole subtree becomes attached.
        struct Mark {
            static void Go(Engine& e, GameObject& o) {
                o.attached_ = true;
                e.IndexTag(o, {});
                for (Transform* c : o.transform_.children_) Go(e, c->owner_);
            }
        };
        Mark::Go(*this, child);
    }
    // Runs once the links are final, because it compares the object with its new parent. A move
    // between two active parents causes no callbacks.
    OnActiveChanged(child);
}

void Engine::MoveToLastSibling(GameObject& object) {
    Transform& t = object.transform_;
    auto& list = t.parent_ ? t.parent_->children_ : roots_;
    auto it = std::find(list.begin(), list.end(), &t);
    // A detached root is in no list and stays as it is.
    if (it == list.end()) return;
    list.erase(it);
    list.push_back(&t);
}

// The mark goes on the root because DestroySceneObjects looks only at roots; the whole tree is
// kept with it.
void Engine::DontDestroyOnLoad(GameObject& object) { object.transform_.root()->owner_.keepAlive_ = true; }

// ---- tags and finding ---------------------------------------------------------

void Engine::IndexTag(GameObject& o, std::string_view oldTag) {
    // tagSlot_ is the object's place in its tag's bucket, or -1. Removal moves the last entry into
    // the gap: taking A from A, B, C leaves C, B. oldTag must be the tag it was indexed under,
    // since tag_ may already hold a new one.
    if (o.tagSlot_ >= 0) {
        auto it = tags_.find(std::string(oldTag));
        if (it != tags_.end()) {
            auto& bucket = it->second;
            size_t slot = static_cast<size_t>(o.tagSlot_);
            bucket[slot] = bucket.back();
            bucket[slot]->tagSlot_ = static_cast<int>(slot);
            bucket.pop_back();
        }
        o.tagSlot_ = -1;
    }
    // TearDown relies on this: it sets destroying_ first, so the object is taken out of its bucket
    // and not put back.
    if (!o.attached_ || o.IsDestroying() || o.tag_ == "Untagged" || o.tag_.empty()) return;
    auto& bucket = tags_[o.tag_];
    o.tagSlot_ = static_cast<int>(bucket.size());
    bucket.push_back(&o);
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    auto it = tags_.find(std::string(tag));
    if (it == tags_.end()) return nullptr;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy_ && !o->IsDestroying()) return o;
    return nullptr;
}

void Engine::FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    auto it = tags_.find(std::string(tag));
    if (it == tags_.end()) return;
    out.reserve(out.size() + it->second.size());
    for (GameObject* o : it->second)
        if (o->activeInHierarchy_ && !o->IsDestroying()) out.push_back(o);
}

GameObject* Engine::FindByName(std::string_view nameOrPath) const {
    std::string_view path = nameOrPath;
    // After this, a remaining slash makes the text a path from a root: "/A/B/C" looks for B/C
    // under roots named A, while "/A" matches an A at any depth.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    if (slash != std::string_view::npos) {
        std::string_view rootName = path.substr(0, slash);
        for (Transform* r : roots_) {
            // Roots may share a name, so the search goes on past one without an active match.
            if (r->owner_.name_ != rootName) continue;
            Transform* t = r->Find(path.substr(slash + 1));
            if (t && t->owner_.activeInHierarchy_ && !t->owner_.IsDestroying()) return &t->owner_;
        }
        return nullptr;
    }
    GameObject* found = nullptr;
    ForEachObject([&](GameObject& o) {
        if (!found && o.activeInHierarchy_ && !o.IsDestroying() && o.name_ == path) found = &o;
    });
    return found;
}

size_t Engine::HierarchyObjectCount(const Transform& root) const {
    size_t n = 1 + root.owner_.components_.size();
    for (const Transform* child : root.children_) n += HierarchyObjectCount(*child);
    return n;
}

size_t Engine::KeptObjectCount() const {
    size_t scene = 0;
    for (const Transform* root : roots_)
        if (!root->owner_.keepAlive_) scene += HierarchyObjectCount(*root);
    // Found by subtraction, so a registered object that isn't under a scene root counts as kept.
    return liveObjects_ - scene;
}

// ---- destruction --------------------------------------------------------------

void Engine::Destroy(Object* target, float delaySeconds) {
    if (!target || target->destroying_) return;
    // A delayed request doesn't set destroying_, so until it is due the object can still be found,
    // and an immediate Destroy still takes effect.
    if (delaySeconds > 0.0f) {
        delayedDestroys_.push_back(DelayedDestroy{target->id(), time_.time + delaySeconds});
        return;
    }
    target->destroying_ = true;
    destroyQueue_.push_back(target->id());
}

void Engine::ProcessDestroys() {
    for (size_t i = 0; i < delayedDestroys_.size();) {
        if (delayedDestroys_[i].due <= time_.time + 1e-9) {
            // The target may be gone by now; Destroy ignores the null. Otherwise it joins
            // destroyQueue_ and is handled by the loop below.
            Destroy(Resolve(delayedDestroys_[i].id));
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    while (!destroyQueue_.empty()) {
        std::vector<ObjectId> batch;
        // Swapping lets OnDestroy queue more targets without disturbing this batch; the outer loop
        // goes on until none are left.
        batch.swap(destroyQueue_);
        for (ObjectId id : batch) {
            Object* o = Resolve(id);
            // A child destroyed with its parent earlier in the batch no longer resolves.
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) DestroyNow(*go);
            else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponentNow(*c);
        }
    }
}

void Engine::TearDown(GameObject& o) {
    // Deactivating first gives the active part of the tree its OnDisable calls before the first
    // OnDestroy.
    if (o.activeInHierarchy_) Deactivate(o);
    struct Walk {
        static void Go(Engine& e, GameObject& g) {
            g.destroying_ = true;
            for (size_t i = 0; i < g.components_.size(); ++i) {
                Component& c = *g.components_[i];
                c.destroying_ = true;
                if (c.live_) e.LeaveLive(c, true);
                // A component that never had Awake gets no OnDestroy either.
                if (c.awoken_) c.OnDestroy();
                e.routines_.StopAll(&c);
                e.invokes_.Forget(&c);
                e.RemoveFromLists(c);
            }
            e.IndexTag(g, g.tag_);
            for (size_t i = 0; i < g.transform_.children_.size(); ++i) Go(e, g.transform_.children_[i]->owner_);
        }
    };
    Walk::Go(*this, o);
}

void Engine::DestroyNow(GameObject& o) {
    TearDown(o);
    DeleteHierarchy(&o);
}

void Engine::DeleteHierarchy(GameObject* o) {
    Transform& t = o->transform_;
    auto& list = t.parent_ ? t.parent_->children_ : roots_;
    // Teardown deletes from the back: finding the entry from there keeps it linear.
    if (!list.empty() && list.back() == &t) list.pop_back();
    else list.erase(std::remove(list.begin(), list.end(), &t), list.end());
    t.parent_ = nullptr;
    struct Free {
        static void Go(Engine& e, GameObject* g) {
            // Children are deleted before their parent, and links are cleared before each delete,
            // so no destructor sees a pointer to a freed relative.
            for (Transform* child : g->transform_.children_) {
                child->parent_ = nullptr;
                Go(e, &child->owner_);
            }
            g->transform_.children_.clear();
            delete g;
        }
    };
    Free::Go(*this, o);
}

void Engine::DestroyComponentNow(Component& c) {
    // Taken now because c is deleted by the erase at the end, which drops the owning pointer.
    GameObject& owner = *c.owner_;
    if (c.live_) LeaveLive(c, true);
    if (c.awoken_) c.OnDestroy();
    routines_.StopAll(&c);
    invokes_.Forget(&c);
    RemoveFromLists(c);
    auto& list = owner.components_;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; }), list.end());
}

void Engine::DestroySceneObjects() {
    // Collected first, because DestroyNow removes each root from roots_.
    std::vector<Transform*> doomed;
    for (Transform* r : roots_)
        if (!r->owner_.keepAlive_) doomed.push_back(r);
    for (Transform* r : doomed) DestroyNow(r->owner_);
}

} // namespace engine
