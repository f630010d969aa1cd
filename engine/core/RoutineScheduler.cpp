/*
 * Keeps coroutine frames in a vector in start order and drives each through Resume, which runs it
 * to its next suspension and destroys it once it has finished, failed or been cancelled. Start
 * runs a new routine at once; Tick later resumes the entries that Ready lets through. Routines may
 * start or stop others while they run, so entries are first only marked dead, and Compact erases
 * them when busy_ is 0.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/AsyncOperation.h"

namespace engine {

namespace {
// Absorbs rounding in summed frame times and in waits given as float seconds.
constexpr double kTimeEpsilon = 1e-5;
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

Coroutine RoutineScheduler::Start(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    Entry e;
    e.id = nextId_++;
    e.owner = owner;
    e.handle = h;
    entries_.push_back(std::move(e));
    // Read before Resume: a routine that finishes at once may already have had its entry erased on
    // return.
    uint64_t id = entries_.back().id;
    Resume(entries_.size() - 1);
    return Coroutine{id};
}

void RoutineScheduler::Resume(size_t index) {
    entries_[index].running = true;
    Routine::Handle h = entries_[index].handle;
    ++busy_;
    h.resume();
    --busy_;
    // The vector may have grown while the routine ran; find the entry again.
    Entry& e = entries_[index];
    e.running = false;
    // Copied out because the promise lives in the frame that destroy() frees. After a failure the
    // exception goes on to the caller, and awaiting routines are left for a later Tick.
    std::exception_ptr failure = h.promise().exception;
    if (h.done() || e.cancelled || failure) {
        uint64_t finished = e.id;
        h.destroy();
        e.handle = {};
        e.dead = true;
        if (failure) {
            if (!busy_) Compact();
            std::rethrow_exception(failure);
        }
        // A routine awaiting this one goes on in the same frame.
        for (size_t i = 0; i < entries_.size(); ++i) {
            Entry& w = entries_[i];
            if (w.dead || w.running || w.cancelled || !w.handle) continue;
            const RoutineWait& wait = w.handle.promise().wait;
            if (wait.kind == RoutineWait::Kind::Routine && wait.routine == finished) Resume(i);
        }
        if (!busy_) Compact();
    }
}

void RoutineScheduler::Stop(Coroutine routine) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.id != routine.id || e.dead) continue;
        if (e.running) {
            e.cancelled = true;  // finished off when it next suspends
        } else {
            e.handle.destroy();
            e.handle = {};
            e.dead = true;
        }
    }
    if (!busy_) Compact();
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.owner != owner || e.dead) continue;
        if (e.running) {
            e.cancelled = true;
        } else {
            // Cleared and marked dead before destroy(), so a destructor that calls back into the
            // scheduler does not find this entry live.
            Routine::Handle h = e.handle;
            e.handle = {};
            e.dead = true;
            h.destroy();  // may run destructors of the routine's locals
        }
    }
    if (!busy_) Compact();
}

// A cancelled routine counts as stopped even while its code is still running; an unknown or erased
// id gives false.
bool RoutineScheduler::IsRunning(uint64_t id) const {
    for (const Entry& e : entries_)
        if (e.id == id) return !e.dead && !e.cancelled;
    return false;
}

size_t RoutineScheduler::Count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

bool RoutineScheduler::Ready(const RoutineWait& w, int64_t frame, double gameTime, double realTime) const {
    if (frame <= w.frame) return false;  // never resumes in the frame it suspended in
    switch (w.kind) {
    case RoutineWait::Kind::None:
    case RoutineWait::Kind::NextFrame: return true;
    // With until at 2.5, a clock of 2.499995 is enough, since adding 0.00001 gives 2.500005.
    case RoutineWait::Kind::GameTime: return gameTime + kTimeEpsilon >= w.until;
    case RoutineWait::Kind::RealTime: return realTime + kTimeEpsilon >= w.until;
    case RoutineWait::Kind::Until: return !w.condition || w.condition();
    case RoutineWait::Kind::Routine: return !IsRunning(w.routine);
    case RoutineWait::Kind::Operation: return !w.operation || w.operation->isDone();
    }
    return true;
}

void RoutineScheduler::Tick(int64_t frame, double gameTime, double realTime) {
    ++busy_;
    struct Guard {
        RoutineScheduler* s;
        ~Guard() {
            if (--s->busy_ == 0) s->Compact();
        }
    } guard{this};
    // Taken once, so entries appended below stay out of this pass; busy_ above 0 holds off
    // Compact, so the earlier indices stay valid.
    size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].dead || entries_[i].cancelled || entries_[i].running) continue;
        if (!Ready(entries_[i].handle.promise().wait, frame, gameTime, realTime)) continue;
        Resume(i);
    }
}

void RoutineScheduler::Compact() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead; }),
                   entries_.end());
}

// Suspended routines are destroyed without running further, though their locals' destructors run.
// No routine may be executing here, as a coroutine can only be destroyed while suspended.
void RoutineScheduler::Clear() {
    for (Entry& e : entries_)
        if (e.handle) {
            e.handle.destroy();
            e.handle = {};
        }
    entries_.clear();
}

} // namespace engine
