/*
 * Keeps the current set of hooks in a single slot; installing replaces the whole set, and clearing
 * leaves every call empty.
 */
#include "kits/soldiers/SoldierHooks.h"

#include "engine/core/ProcessState.h"

namespace kits {

namespace {
engine::Static<SoldierHooks>& Slot() {
    static engine::Static<SoldierHooks> slot{SoldierHooks{}};
    return slot;
}
} // namespace

void SoldierHooks::Install(SoldierHooks hooks) { Slot() = std::move(hooks); }
void SoldierHooks::Clear() { Slot() = SoldierHooks{}; }
const SoldierHooks& SoldierHooks::Current() { return Slot().get(); }

} // namespace kits
