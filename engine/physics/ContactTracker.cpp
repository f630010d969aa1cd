/*
 * Collects touches through Add during a step, then EndStep sorts and merges them by key and walks
 * them against the previous step's list to write the events. Both lists must be sorted with unique
 * keys for that walk to work. The events stay readable until the next EndStep or Reset.
 */
#include "engine/physics/ContactTracker.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

uint64_t PairKey(const ContactTracker::Touch& t) {
    // Bit 0 is the trigger flag, b starts at bit 1 and a at bit 33, so comparing keys orders by a,
    // then b, then collisions before triggers. Slots 1 and 2 as a trigger give (1 << 33) | 5.
    return (static_cast<uint64_t>(t.a.index) << 33) | (static_cast<uint64_t>(t.b.index) << 1) | (t.trigger ? 1u : 0u);
}

bool SameGenerations(const ContactTracker::Touch& x, const ContactTracker::Touch& y) {
    return x.a.generation == y.a.generation && x.b.generation == y.b.generation;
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
    // Puts the lower slot first so both orders of a pair get one key. The normal and relative
    // velocity are directed between a and b, so they flip with the swap.
    if (t.b.index < t.a.index) {
        std::swap(t.a, t.b);
        std::swap(t.userDataA, t.userDataB);
        t.normal = -t.normal;
        t.relativeVelocity = -t.relativeVelocity;
    }
    t.key = PairKey(t);
    current_.push_back(t);
}

void ContactTracker::EndStep() {
    // By pair, deepest contact first within a pair.
    auto less = [](const Order& x, const Order& y) {
        return x.key != y.key ? x.key < y.key : x.separation < y.separation;
    };
    order_.clear();
    // With equal counts the old permutation holds each index of `current_` exactly once, so it is
    // a valid starting order even if the contacts differ; the check below catches a wrong order.
    if (permutation_.size() == current_.size()) {
        for (uint32_t i : permutation_) order_.push_back({current_[i].key, current_[i].separation, i});
    } else {
        for (uint32_t i = 0; i < current_.size(); ++i) order_.push_back({current_[i].key, current_[i].separation, i});
    }
    if (!std::is_sorted(order_.begin(), order_.end(), less)) {
        std::sort(order_.begin(), order_.end(), less);
    }
    permutation_.clear();
    for (const Order& o : order_) permutation_.push_back(o.index);
    // Keep the first (deepest) entry of each pair.
    sorted_.clear();
    for (size_t k = 0; k < order_.size(); ++k) {
        if (k > 0 && order_[k].key == order_[k - 1].key) continue;
        sorted_.push_back(current_[order_[k].index]);
    }
    current_.clear();
    std::swap(current_, sorted_);

    events_.clear();
    size_t i = 0, j = 0;
    while (i < previous_.size() || j < current_.size()) {
        // Merges the two sorted lists: previous keys 4, 8 against current 8, 10 give Exit 4, Stay
        // 8, Enter 10.
        if (j == current_.size() || (i < previous_.size() && previous_[i].key < current_[j].key)) {
            events_.push_back(MakeEvent(ContactPhase::Exit, previous_[i++]));
        } else if (i == previous_.size() || current_[j].key < previous_[i].key) {
            events_.push_back(MakeEvent(ContactPhase::Enter, current_[j++]));
        } else if (SameGenerations(previous_[i], current_[j])) {
            events_.push_back(MakeEvent(ContactPhase::Stay, current_[j++]));
            ++i;
        } else {
            // A slot was reused since the last step: the old pair ended, a new one began.
            events_.push_back(MakeEvent(ContactPhase::Exit, previous_[i++]));
            events_.push_back(MakeEvent(ContactPhase::Enter, current_[j++]));
        }
    }
    // The merged, sorted set becomes the next baseline; swapping also hands the old buffer back
    // for reuse.
    std::swap(previous_, current_);
    current_.clear();
}

void ContactTracker::Reset() {
    previous_.clear();
    current_.clear();
    sorted_.clear();
    order_.clear();
    permutation_.clear();
    events_.clear();
}

} // namespace engine
