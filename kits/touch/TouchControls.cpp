#include "kits/touch/TouchControls.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"
#include "engine/time/Time.h"
#include "kits/touch/TouchControl.h"

namespace kits {

TouchControls::TouchControls() : picker_(engine::Engine::Current()) {}

TouchControls* TouchControls::Existing() {
    TouchControls* router = instance_.get().get();
    return router && !router->IsDestroying() ? router : nullptr;
}

TouchControls& TouchControls::Get() {
    if (TouchControls* router = Existing()) return *router;
    engine::GameObject* host = engine::GameObject::Create("TouchControls");
    engine::DontDestroyOnLoad(host);
    TouchControls* router = host->AddComponent<TouchControls>();
    router->controls_.reserve(16);
    instance_ = engine::Handle<TouchControls>(router);
    return *router;
}

int TouchControls::ReadTouches(const engine::InputState& input, TouchPoint* out, int capacity) {
    if (capacity <= 0) return 0;
    const bool down = input.PointerButtonDown(0);
    const bool held = input.PointerButton(0);
    const bool up = input.PointerButtonUp(0);
    if (!down && !held && !up) return 0;
    TouchPoint& t = out[0];
    t.fingerId = 0;
    t.position = input.pointer();
    t.began = down;
    // Down and up with the button held again: released and pressed anew between
    // two frames; the router ends the old touch when it sees the new one begin.
    t.ended = up && !held;
    return 1;
}

void TouchControls::Register(TouchControl& control) {
    if (std::find(controls_.begin(), controls_.end(), &control) == controls_.end()) controls_.push_back(&control);
}

void TouchControls::Unregister(TouchControl& control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), &control), controls_.end());
}

void TouchControls::Update() {
    if (Existing() != this) return;  // only the router of the engine takes part
    if (routedFrame_ != engine::Time::frameCount()) Route();  // joined this frame: not routed yet
    if (!installed_) {
        engine::Engine::Current().AddSystem(this);
        installed_ = true;
    }
}

void TouchControls::OnDestroy() {
    if (installed_) engine::Engine::Current().RemoveSystem(this);
    installed_ = false;
    for (TouchControl* c : std::vector<TouchControl*>(controls_)) c->Release();
    controls_.clear();
    if (instance_.get().get() == this) instance_ = engine::Handle<TouchControls>();
}

void TouchControls::BeginFrame() {
    if (isActiveAndEnabled()) Route();
}

TouchControl* TouchControls::Holding(int finger) const {
    for (TouchControl* c : controls_)
        if (c->finger_ == finger) return c;
    return nullptr;
}

TouchControl* TouchControls::Pick(glm::vec2 p) {
    if (engine::GameObject* hit = picker_.RaycastAt(p)) {
        // The nearest control at or above what was hit; any other UI there takes the touch.
        for (engine::Transform* t = &hit->transform(); t; t = t->parent()) {
            for (TouchControl* c : controls_)
                if (&c->gameObject() == &t->gameObject() && !c->IsHeld() && c->TakesTouches()) return c;
        }
        return nullptr;
    }
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if (!(*it)->IsHeld() && (*it)->TakesTouches() && (*it)->Contains(p)) return *it;
    return nullptr;
}

void TouchControls::Route() {
    routedFrame_ = engine::Time::frameCount();
    const engine::InputState& input = engine::Input::state();
    TouchPoint touches[kMaxTouches];
    const int count = ReadTouches(input, touches, kMaxTouches);

    // Controls that may no longer take touches let go first; so do controls whose
    // finger is gone without an end (focus lost).
    for (size_t i = 0; i < controls_.size(); ++i) {
        TouchControl* c = controls_[i];
        if (!c->IsHeld()) continue;
        bool present = false;
        for (int k = 0; k < count; ++k) present = present || touches[k].fingerId == c->finger_;
        if (!present || !c->TakesTouches()) c->Release();
    }
    for (int k = 0; k < count; ++k) {
        const TouchPoint& t = touches[k];
        TouchControl* owner = Holding(t.fingerId);
        if (owner && t.began && !t.ended) {
            owner->Release();  // a new touch with the same finger: the old one is over
            owner = nullptr;
        }
        if (!owner && t.began) {
            owner = Pick(t.position);
            if (owner) owner->Grab(t.fingerId, t.position);
        } else if (owner) {
            owner->TouchMoved(t.position);
        }
        // The control's calls may have disabled it (releasing the finger already).
        if (owner && t.ended && owner->finger_ == t.fingerId) owner->Release();
    }
}

} // namespace kits
