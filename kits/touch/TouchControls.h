#pragma once
// Routes fingers to the on-screen controls at the start of every frame, before
// fixed steps and updates. The pointer is finger 0 (a desktop has one finger);
// everything else works per finger, so several fingers can hold several controls.
//
// The router is a hidden object, created when the first control is enabled, that
// survives scene loads. It joins the engine's frame as a system from its first
// Update (systems must not be added while the engine is running them); until then
// it routes from that Update.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Handle.h"
#include "engine/core/ProcessState.h"
#include "engine/ui/UiSystem.h"
#include "kits/touch/TouchPoint.h"

namespace engine {
class InputState;
}

namespace kits {

class TouchControl;

class TouchControls : public engine::Component, public engine::EngineSystem {
public:
    static constexpr int kMaxTouches = 10;

    TouchControls();

    // The router of the current engine, created when there is none.
    static TouchControls& Get();
    static TouchControls* Existing();

    // This frame's fingers from the engine's input; returns how many.
    static int ReadTouches(const engine::InputState& input, TouchPoint* out, int capacity);

    void Register(TouchControl& control);
    void Unregister(TouchControl& control);
    // Enabled controls, in the order they were enabled.
    const std::vector<TouchControl*>& controls() const { return controls_; }

    void Update() override;
    void OnDestroy() override;
    void BeginFrame() override;

private:
    void Route();
    TouchControl* Pick(glm::vec2 screenPoint);
    TouchControl* Holding(int finger) const;

    std::vector<TouchControl*> controls_;
    engine::UiSystem picker_;  // for raycasts only; never routes the pointer itself
    bool installed_ = false;
    int64_t routedFrame_ = -1;

    static inline engine::Static<engine::Handle<TouchControls>> instance_{{}};
};

} // namespace kits
