/*
 * Builds a wedge-shaped squad by handing each follower a fixed offset in the captain's frame.
 * SetMembers pushes the captain and offset into each SquadFollower, which works out its own world
 * position from them, so nothing here runs per frame.
 */
#include "kits/soldiers/SquadCaptain.h"

#include "engine/core/ComponentReflect.h"
#include "kits/soldiers/SquadFollower.h"

namespace kits {

void SquadCaptain::Reflect(engine::TypeBuilder<SquadCaptain>& t) { t.Field("spacing", &SquadCaptain::spacing); }

glm::vec3 SquadCaptain::SlotOffset(int index) const {
    // A wedge: rows of two behind the captain, each row a step further out to the sides.
    const int row = index / 2 + 1;
    // Even indexes go left, odd ones right. With spacing 2.5, index 3 is in row 2 on the right:
    // (2.5, 0, -5).
    const float side = (index % 2 == 0) ? -1.0f : 1.0f;
    return glm::vec3(side * spacing * 0.5f * static_cast<float>(row), 0.0f, -spacing * static_cast<float>(row));
}

void SquadCaptain::SetMembers(const std::vector<SquadFollower*>& members) {
    // Followers that have since joined another captain are left alone.
    for (const auto& old : members_)
        if (SquadFollower* f = old.get(); f && f->captain() == this) f->Follow(nullptr, glm::vec3(0.0f));
    members_.clear();
    int slot = 0;
    for (SquadFollower* f : members) {
        // Skipped entries use up no slot, so the wedge has no gaps.
        if (!f || &f->gameObject() == &gameObject()) continue;
        f->Follow(this, SlotOffset(slot++));
        members_.emplace_back(f);
    }
}

std::vector<SquadFollower*> SquadCaptain::Members() const {
    std::vector<SquadFollower*> out;
    for (const auto& h : members_)
        if (SquadFollower* f = h.get(); f && f->captain() == this) out.push_back(f);
    return out;
}

void SquadCaptain::OnDestroy() {
    for (const auto& h : members_)
        if (SquadFollower* f = h.get(); f && f->captain() == this) f->Follow(nullptr, glm::vec3(0.0f));
    members_.clear();
}

} // namespace kits
