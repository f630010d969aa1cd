#pragma once
// Turns the set of touching collider pairs seen each step into Enter / Stay /
// Exit events by comparing it with the previous step's set. A pair that
// disappears (including because a collider was removed) yields Exit carrying the
// data last seen for it.
//
// Steady state allocates nothing: the pair and event vectors keep their capacity.
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace engine {

class ContactTracker {
public:
    struct Touch {
        ColliderId a;
        ColliderId b;
        bool trigger = false;
        uint64_t userDataA = 0;
        uint64_t userDataB = 0;
        glm::vec3 point{0.0f};
        glm::vec3 normal{0.0f};           // from b towards a
        glm::vec3 relativeVelocity{0.0f}; // velocity of a minus velocity of b
        float separation = 0.0f;          // negative when penetrating; deepest wins on merge
        // Filled in by Add: slot indices of a and b and the trigger bit, packed.
        // Live colliders have distinct slots, so within a step this names the pair.
        uint64_t key = 0;
    };

    // Records one touching pair for the step being built. Either order is fine;
    // duplicates of the same pair are merged, keeping the deepest contact.
    void Add(const Touch& touch);

    // Finishes the step: produces the events (sorted by the pair's slot indices,
    // collisions before triggers) and makes the
    // recorded set the baseline for the next step.
    void EndStep();

    const std::vector<ContactEvent>& Events() const { return events_; }

    // Forgets every pair without reporting Exit.
    void Reset();

private:
    // Compact sort record; sorting these instead of whole touches keeps the
    // per-step cost down when thousands of contacts rest.
    struct Order {
        uint64_t key;
        float separation;
        uint32_t index;  // into current_
    };

    std::vector<Touch> previous_;   // sorted, one entry per pair
    std::vector<Touch> current_;    // as added this step
    std::vector<Touch> sorted_;     // current_ sorted and merged
    std::vector<Order> order_;
    // Last step's sorting permutation. Bullet lists contacts in a stable order,
    // so in a steady scene it sorts this step's touches too and the sort is skipped.
    std::vector<uint32_t> permutation_;
    std::vector<ContactEvent> events_;
};

} // namespace engine
