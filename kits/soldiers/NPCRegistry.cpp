#include "kits/soldiers/NPCRegistry.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Scene.h"
#include "kits/soldiers/AISoldier.h"

namespace kits {

namespace {
engine::Static<engine::Handle<NPCRegistry>> installed{{}};
} // namespace

void NPCRegistry::Install(NPCRegistry* registry) { installed = engine::Handle<NPCRegistry>(registry); }

NPCRegistry* NPCRegistry::Installed() {
    NPCRegistry* r = installed.get().get();
    return r && !r->IsDestroying() ? r : nullptr;
}

NPCRegistry& NPCRegistry::ForScene() {
    if (NPCRegistry* r = Installed()) return *r;
    if (NPCRegistry* r = engine::FindObjectOfType<NPCRegistry>()) return *r;
    engine::GameObject* holder = engine::GameObject::Create("NPCRegistry");
    return *holder->AddComponent<NPCRegistry>();
}

void NPCRegistry::Add(AISoldier& soldier) {
    if (!Contains(soldier)) members_.emplace_back(&soldier);
}

void NPCRegistry::Remove(AISoldier& soldier) {
    members_.erase(std::remove_if(members_.begin(), members_.end(), [&](const auto& h) { return h.get() == &soldier; }),
                   members_.end());
}

bool NPCRegistry::Contains(const AISoldier& soldier) const {
    return std::any_of(members_.begin(), members_.end(), [&](const auto& h) { return h.get() == &soldier; });
}

void NPCRegistry::Prune() {
    members_.erase(
        std::remove_if(members_.begin(), members_.end(), [](const auto& h) { return !h || h->IsDestroying(); }),
        members_.end());
}

void NPCRegistry::Members(int team, std::vector<AISoldier*>& out) {
    Prune();
    for (const auto& h : members_)
        if (h->team == team) out.push_back(h.get());
}

void NPCRegistry::Opponents(int team, std::vector<AISoldier*>& out) {
    Prune();
    for (const auto& h : members_)
        if (h->team != team) out.push_back(h.get());
}

int NPCRegistry::Count(int team) {
    Prune();
    return static_cast<int>(std::count_if(members_.begin(), members_.end(), [&](const auto& h) { return h->team == team; }));
}

int NPCRegistry::Count() {
    Prune();
    return static_cast<int>(members_.size());
}

void NPCRegistry::OnDestroy() {
    if (installed.get().get() == this) installed = engine::Handle<NPCRegistry>{};
    members_.clear();
}

} // namespace kits
