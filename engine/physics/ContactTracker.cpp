#include "engine/physics/ContactTracker.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace engine {

namespace {

bool Less(ColliderId x, ColliderId y) {
    return std::tie(x.index, x.generation) < std::tie(y.index, y.generation);
}

// Total order on pairs: by a, then b, then collision before trigger.
int Compare(const ContactTracker::Touch& x, const ContactTracker::Touch& y) {
    auto kx = std::make_tuple(x.a.index, x.a.generation, x.b.index, x.b.generation, x.trigger);
    auto ky = std::make_tuple(y.a.index, y.a.generation, y.b.index, y.b.generation, y.trigger);
    if (kx < ky) return -1;
    if (ky < kx) return 1;
    return 0;
}

ContactEvent MakeEvent(ContactPhase phase, const ContactTracker::Touch& t) {
    ContactEvent e;
    e.phase = phase;
    e.trigger = t.trigger;
    e.a = t.a;
    e.b = t.b;
    e.userDataA = t.userDataA;
    e.userDataB = t.userDataB;
    e.point = t.point;
    e.normal = t.normal;
    e.relativeVelocity = t.relativeVelocity;
    return e;
}

} // namespace

void ContactTracker::Add(const Touch& touch) {
    Touch t = touch;
    if (Less(t.b, t.a)) {
        std::swap(t.a, t.b);
        std::swap(t.userDataA, t.userDataB);
        t.normal = -t.normal;
        t.relativeVelocity = -t.relativeVelocity;
    }
    current_.push_back(t);
}

void ContactTracker::EndStep() {
    std::sort(current_.begin(), current_.end(), [](const Touch& x, const Touch& y) {
        int c = Compare(x, y);
        if (c != 0) return c < 0;
        return x.separation < y.separation; // deepest first within a pair
    });
    // Merge duplicates, keeping the first (deepest) entry of each pair.
    current_.erase(std::unique(current_.begin(), current_.end(),
                               [](const Touch& x, const Touch& y) { return Compare(x, y) == 0; }),
                   current_.end());

    events_.clear();
    size_t i = 0, j = 0;
    while (i < previous_.size() || j < current_.size()) {
        int c;
        if (i == previous_.size()) c = 1;
        else if (j == current_.size()) c = -1;
        else c = Compare(previous_[i], current_[j]);
        if (c < 0) {
            events_.push_back(MakeEvent(ContactPhase::Exit, previous_[i++]));
        } else if (c > 0) {
            events_.push_back(MakeEvent(ContactPhase::Enter, current_[j++]));
        } else {
            events_.push_back(MakeEvent(ContactPhase::Stay, current_[j++]));
            ++i;
        }
    }
    std::swap(previous_, current_);
    current_.clear();
}

void ContactTracker::Reset() {
    previous_.clear();
    current_.clear();
    events_.clear();
}

} // namespace engine
