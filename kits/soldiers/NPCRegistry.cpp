/*
 * Keeps handles to the soldiers that were added and answers queries by team, either over the whole
 * list or around a point. The whole-list queries drop dead handles first and then scan. The query
 * around a point uses a grid over x and z, stored as a sorted array of cell keys with indices into
 * the member list. Those indices hold only while the list is unchanged, so whatever adds or erases
 * members during play marks the grid dirty. The grid is rebuilt on the first such query of a
 * frame, or sooner if it is dirty.
 */
#include "kits/soldiers/NPCRegistry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Scene.h"
#include "engine/time/Time.h"
#include "kits/soldiers/AISoldier.h"

namespace kits {

namespace {
engine::Static<engine::Handle<NPCRegistry>> installed{{}};

// Grid column or row of a coordinate; far-flung or broken ones share the outermost
// cells rather than overflow.
int CellOf(float v) {
    constexpr float kLimit = 1e6f;
    // NaN passes through clamp, and converting it to int is undefined, so it counts as coordinate
    // 0.
    if (std::isnan(v)) v = 0.0f;
    return static_cast<int>(std::floor(std::clamp(v, -kLimit, kLimit) / NPCRegistry::kGridCell));
}
} // namespace

void NPCRegistry::Install(NPCRegistry* registry) { installed = engine::Handle<NPCRegistry>(registry); }

NPCRegistry* NPCRegistry::Installed() {
    NPCRegistry* r = installed.get().get();
    return r && !r->IsDestroying() ? r : nullptr;
}

// Tries the installed registry, then one found in the scene, and creates a holder object only when
// both fail.
NPCRegistry& NPCRegistry::ForScene() {
    if (NPCRegistry* r = Installed()) return *r;
    if (NPCRegistry* r = engine::FindObjectOfType<NPCRegistry>()) return *r;
    engine::GameObject* holder = engine::GameObject::Create("NPCRegistry");
    return *holder->AddComponent<NPCRegistry>();
}

void NPCRegistry::Add(AISoldier& soldier) {
    if (Contains(soldier)) return;
    members_.emplace_back(&soldier);
    gridDirty_ = true;
}

void NPCRegistry::Remove(AISoldier& soldier) {
    members_.erase(std::remove_if(members_.begin(), members_.end(), [&](const auto& h) { return h.get() == &soldier; }),
                   members_.end());
    gridDirty_ = true;
}

bool NPCRegistry::Contains(const AISoldier& soldier) const {
    return std::any_of(members_.begin(), members_.end(), [&](const auto& h) { return h.get() == &soldier; });
}

void NPCRegistry::Prune() {
    const size_t before = members_.size();
    members_.erase(
        std::remove_if(members_.begin(), members_.end(), [](const auto& h) { return !h || h->IsDestroying(); }),
        members_.end());
    // Erasing shifts the indices that grid cells hold, so the grid is stale only if the count
    // changed.
    if (members_.size() != before) gridDirty_ = true;
}

void NPCRegistry::BuildGrid() {
    // Pruning comes before the dirty flag is cleared, because it may set that flag, and it leaves
    // only live handles for the loop below.
    Prune();
    gridFrame_ = engine::Time::frameCount();
    gridDirty_ = false;
    grid_.clear();
    gridMin_ = glm::ivec2(0);
    // A maximum below the minimum marks an empty range; the first member overwrites both.
    gridMax_ = glm::ivec2(-1);
    for (size_t i = 0; i < members_.size(); ++i) {
        const glm::vec3 p = members_[i]->transform().position();
        const glm::ivec2 c(CellOf(p.x), CellOf(p.z));
        if (grid_.empty()) gridMin_ = gridMax_ = c;
        gridMin_ = glm::min(gridMin_, c);
        gridMax_ = glm::max(gridMax_, c);
        grid_.push_back({CellKey(c.x, c.y), static_cast<uint32_t>(i)});
    }
    // Sorting by key allows binary search; ties keep registration order within a cell.
    std::sort(grid_.begin(), grid_.end(),
              [](const Cell& a, const Cell& b) { return a.key < b.key || (a.key == b.key && a.member < b.member); });
}

// Appends whole cells without a distance test, so callers must check the range themselves. Returns
// true when the search covered every occupied cell, meaning a larger reach would find nobody new.
bool NPCRegistry::Around(int team, bool sameTeam, const glm::vec3& centre, float reach, std::vector<Near>& out) {
    if (gridDirty_ || gridFrame_ != engine::Time::frameCount()) BuildGrid();
    if (grid_.empty()) return true;
    // Cells hold positions from the last build; the slack still catches soldiers who have moved a
    // little since.
    const float r = reach + kGridSlack;
    glm::ivec2 lo = gridMin_, hi = gridMax_;
    if (!std::isnan(r) && !std::isnan(centre.x) && !std::isnan(centre.z)) {
        lo = glm::max(lo, glm::ivec2(CellOf(centre.x - r), CellOf(centre.z - r)));
        hi = glm::min(hi, glm::ivec2(CellOf(centre.x + r), CellOf(centre.z + r)));
    }
    const bool everything = lo == gridMin_ && hi == gridMax_;
    const auto take = [&](const Cell& cell) {
        AISoldier* s = members_[cell.member].get();
        if (s && !s->IsDestroying() && (s->team == team) == sameTeam) out.push_back({s, cell.member});
    };
    if (lo.x > hi.x || lo.y > hi.y) return everything;
    // Cells from (2,5) to (4,8) make 3 * 4 = 12: with 10 members the list is scanned, with 40
    // there are 12 binary searches.
    const int64_t cells = (static_cast<int64_t>(hi.x) - lo.x + 1) * (static_cast<int64_t>(hi.y) - lo.y + 1);
    if (cells >= static_cast<int64_t>(grid_.size())) {
        // As many cells as members: going through the members is quicker.
        for (const Cell& cell : grid_) {
            // Must mirror CellKey: x in the upper half, z in the lower, where the casts restore a
            // negative z.
            const int x = static_cast<int>(cell.key >> 32), z = static_cast<int>(static_cast<uint32_t>(cell.key));
            if (x >= lo.x && x <= hi.x && z >= lo.y && z <= hi.y) take(cell);
        }
        return everything;
    }
    for (int x = lo.x; x <= hi.x; ++x) {
        for (int z = lo.y; z <= hi.y; ++z) {
            const int64_t key = CellKey(x, z);
            auto it = std::lower_bound(grid_.begin(), grid_.end(), key,
                                       [](const Cell& c, int64_t k) { return c.key < k; });
            for (; it != grid_.end() && it->key == key; ++it) take(*it);
        }
    }
    return everything;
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
    // Destroying a registry that is not the installed one leaves the installed one in place.
    if (installed.get().get() == this) installed = engine::Handle<NPCRegistry>{};
    members_.clear();
}

} // namespace kits
