#include "kits/fps/FpsHooks.h"

namespace kits {

namespace {
engine::Static<FpsHooks>& Slot() {
    static engine::Static<FpsHooks> slot{FpsHooks{}};
    return slot;
}
} // namespace

const FpsHooks& FpsHooks::Current() { return Slot().get(); }
void FpsHooks::Install(FpsHooks hooks) { Slot() = hooks; }
void FpsHooks::Clear() { Slot() = FpsHooks{}; }

} // namespace kits
