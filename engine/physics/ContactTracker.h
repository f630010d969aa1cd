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
    };

    // Records one touching pair for the step being built. Either order is fine;
    // duplicates of the same pair are merged, keeping the deepest contact.
    void Add(const Touch& touch);

    // Finishes the step: produces the events (sorted by pair) and makes the
    // recorded set the baseline for the next step.
    void EndStep();

    const std::vector<ContactEvent>& Events() const { return events_; }

    // Forgets every pair without reporting Exit.
    void Reset();

private:
    std::vector<Touch> previous_;
    std::vector<Touch> current_;
    std::vector<ContactEvent> events_;
};

} // namespace engine
