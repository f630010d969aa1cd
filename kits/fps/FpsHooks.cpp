/*
 * Keeps the installed hooks as one immutable shared set; Install and Clear replace it whole, and
 * an empty set stands in when there are none, so Current gives callers something to test.
 */
#include "kits/fps/FpsHooks.h"

namespace kits {

namespace {
engine::Static<std::shared_ptr<const FpsHooks>>& Slot() {
    static engine::Static<std::shared_ptr<const FpsHooks>> slot{std::make_shared<const FpsHooks>()};
    return slot;
}
} // namespace

std::shared_ptr<const FpsHooks> FpsHooks::Current() { return Slot().get(); }
void FpsHooks::Install(FpsHooks hooks) { Slot() = std::make_shared<const FpsHooks>(std::move(hooks)); }
void FpsHooks::Clear() { Slot() = std::make_shared<const FpsHooks>(); }

} // namespace kits
