#pragma once
// Owns the running routines: starts them, resumes the ones whose wait is over, and
// stops them with their component.
#include <cstdint>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class Component;

class RoutineScheduler {
public:
    ~RoutineScheduler();

    Coroutine Start(Component* owner, Routine routine);
    void Stop(Coroutine routine);
    void StopAll(const Component* owner);
    bool IsRunning(uint64_t id) const;
    size_t Count() const;

    // Resumes every routine whose wait is over (routines started during this call
    // wait for the next one).
    void Tick(int64_t frame, double gameTime, double realTime);
    void Clear();

private:
    struct Entry {
        uint64_t id = 0;
        Component* owner = nullptr;
        Routine::Handle handle{};
        bool running = false;
        bool cancelled = false;
        bool dead = false;
    };
    bool Ready(const RoutineWait& wait, int64_t frame, double gameTime, double realTime) const;
    // Resumes entry i; a finished or stopped routine is destroyed and its entry marked dead.
    void Resume(size_t index);
    void Compact();

    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    int busy_ = 0;  // > 0 while a routine runs or a tick is under way: no compaction
};

} // namespace engine
