/*
 * Turns each awaitable into a wait record stored in the suspended routine's promise. Every
 * await_suspend goes through Prepare, which resets the record, and then fills in the one field its
 * kind needs. Nothing here resumes a routine; the record only states what it is waiting for.
 */
#include "engine/core/Routine.h"

#include "engine/core/AsyncOperation.h"
#include "engine/core/ComponentPool.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {
RoutineWait& Prepare(Routine::Handle h, RoutineWait::Kind kind) {
    RoutineWait& w = h.promise().wait;
    w.kind = kind;
    w.frame = Engine::Current().time().frameCount;
    // The record is reused by every wait of the routine, so this releases whatever an earlier
    // condition or operation still held.
    w.condition = nullptr;
    w.operation.reset();
    return w;
}
} // namespace

// Frames come from the engine's size-class pools, like components: a routine run
// again and again reuses the frame an earlier run gave back.
void* Routine::promise_type::operator new(std::size_t size) { return ComponentPool::Allocate(size); }

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    // The size must match the one allocated, as it selects the pool.
    ComponentPool::Free(frame, size);
}

bool Coroutine::IsRunning() const { return Engine::Current().routines().IsRunning(id); }
// A routine that has already ended does not suspend its awaiter.
bool Coroutine::await_ready() const noexcept { return !IsRunning(); }
void Coroutine::await_suspend(Routine::Handle h) const noexcept { Prepare(h, RoutineWait::Kind::Routine).routine = id; }

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    // An absolute deadline in game time: 2 seconds awaited at 12.5 gives 14.5.
    Prepare(h, RoutineWait::Kind::GameTime).until = Engine::Current().time().time + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    Prepare(h, RoutineWait::Kind::RealTime).until = Engine::Current().time().realtimeSinceStartup + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept { Prepare(h, RoutineWait::Kind::NextFrame); }

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
    Prepare(h, RoutineWait::Kind::Until).condition = std::move(condition);
}

// A null operation counts as done.
bool WaitForOperation::await_ready() const noexcept { return !operation || operation->isDone(); }
void WaitForOperation::await_suspend(Routine::Handle h) noexcept {
    Prepare(h, RoutineWait::Kind::Operation).operation = std::move(operation);
}

} // namespace engine
