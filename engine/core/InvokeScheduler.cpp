/*
 * Keeps pending calls in a flat list that Tick walks once per pass, in scheduling order.
 */
#include "engine/core/InvokeScheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/registry/TypeInfo.h"

namespace engine {

void InvokeScheduler::Schedule(Component* owner, const MethodInfo* method, double due, float repeat, int64_t frame) {
    entries_.push_back(Entry{owner, method, due, repeat, frame, false});
}

void InvokeScheduler::Cancel(const Component* owner, const MethodInfo* method) {
    // Entries are only marked, since a callback may cancel while Tick is walking the list by
    // index; Tick erases them afterwards.
    for (Entry& e : entries_)
        if (e.owner == owner && (!method || e.method == method)) e.dead = true;
}

bool InvokeScheduler::IsPending(const Component* owner, const MethodInfo* method) const {
    for (const Entry& e : entries_)
        if (!e.dead && e.owner == owner && (!method || e.method == method)) return true;
    return false;
}

void InvokeScheduler::Forget(const Component* owner) { Cancel(owner, nullptr); }

void InvokeScheduler::Tick(int64_t frame, double gameTime) {
    size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy, because the call may schedule more and reallocate entries_.
        Entry e = entries_[i];
        if (e.dead || frame <= e.frame || gameTime + 1e-5 < e.due) continue;
        if (e.repeat > 0.0f) {
            // Updated before the call, so a Cancel from inside it sticks. One call per pass at
            // most: due 2.0 with repeat 0.5 at time 3.2 runs once and moves to 2.5.
            entries_[i].due += e.repeat;
            entries_[i].frame = frame;
        } else {
            entries_[i].dead = true;
        }
        e.method->call(*e.owner, MethodArg{});
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& x) { return x.dead; }),
                   entries_.end());
}

} // namespace engine
