/*
 * Keeps named animation parameters in one map per kind, where a name that was never set reads as
 * false or zero. Triggers store the frame number they were set in instead of a flag, and the late
 * update uses that number to expire them.
 */
#include "engine/animation/Animator.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"

namespace engine {

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("speed", &Animator::speed).Method("SetTrigger", &Animator::Trigger).Method("Play", &Animator::PlayState);
}

bool Animator::GetBool(std::string_view name) const {
    auto it = bools_.find(std::string(name));
    return it != bools_.end() && it->second;
}

float Animator::GetFloat(std::string_view name) const {
    auto it = floats_.find(std::string(name));
    return it == floats_.end() ? 0.0f : it->second;
}

int Animator::GetInteger(std::string_view name) const {
    auto it = ints_.find(std::string(name));
    return it == ints_.end() ? 0 : it->second;
}

void Animator::SetTrigger(std::string_view name) { triggers_[std::string(name)] = Engine::Current().time().frameCount; }

void Animator::LateUpdate() {
    if (triggers_.empty()) return;
    int64_t frame = Engine::Current().time().frameCount;
    for (auto it = triggers_.begin(); it != triggers_.end();) {
        // A trigger set in frame 10 survives frame 11, since 11 > 11 is false, and is erased in
        // frame 12. Taking the iterator from erase keeps the loop valid.
        if (frame > it->second + 1) it = triggers_.erase(it);
        else ++it;
    }
}

} // namespace engine
